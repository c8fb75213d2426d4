# Usage: cmake -DOUTPUT=<file> -P write_build_info.cmake
# Writes the source file of buildTimestamp(). SOURCE_DATE_EPOCH, if set, stands in for the clock.
string(TIMESTAMP now "%Y-%m-%d %H:%M:%S")
file(WRITE ${OUTPUT} "#include \"app/build_info.h\"\n\nconst char* buildTimestamp()\n{\n    return \"${now}\";\n}\n")
