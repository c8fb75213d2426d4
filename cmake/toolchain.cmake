# Language level, warnings and sanitizers for every target of the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

# Includes are written from the root: #include "core/calibration/solt.h".
include_directories(${PROJECT_SOURCE_DIR})
add_compile_options(-Wall -Wextra)
add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x060400)

set(QUARLYN_SANITIZE "" CACHE STRING "Sanitizers to build with, as given to -fsanitize")
if(QUARLYN_SANITIZE)
    add_compile_options(-fsanitize=${QUARLYN_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUARLYN_SANITIZE})
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
