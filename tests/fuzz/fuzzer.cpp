// libFuzzer's entry points. libFuzzer leaves the options that begin with "--" alone:
//   fuzzer --list                   prints the names of the targets
//   fuzzer --seed=<target>          writes the target's seeds into the working folder
//   fuzzer --target=<target> ...    fuzzes it, or replays the files that are named

#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/json_mutator.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

FuzzTarget chosen;

QByteArray bytesAt(const uint8_t* data, size_t size)
{
    // Not a copy, whose terminator and spare capacity would hide a read past the end.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

void writeSeeds(const FuzzTarget& target)
{
    int number = 0;
    for (const QByteArray& seed : target.seeds()) {
        QFile file(QString("seed-%1").arg(++number));
        require(file.open(QIODevice::WriteOnly) && file.write(seed) == seed.size(), "the seeds can be written");
    }
}

} // namespace

// NOLINTBEGIN(readability-identifier-naming, readability-non-const-parameter): libFuzzer fixes the signatures.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const QByteArray option = *argc > 1 ? (*argv)[1] : "";
    for (const FuzzTarget& target : fuzzTargets()) {
        if (option == QByteArray("--target=") + target.name) {
            chosen = target;
            return 0;
        }
        if (option == QByteArray("--seed=") + target.name) {
            writeSeeds(target);
            std::exit(EXIT_SUCCESS);
        }
    }
    const bool asked = option == "--list";
    if (!asked)
        std::fputs("The first argument must be --list, or --seed= or --target= with one of:\n", stderr);
    for (const FuzzTarget& target : fuzzTargets())
        std::fprintf(asked ? stdout : stderr, "%s\n", target.name);
    std::exit(asked ? EXIT_SUCCESS : EXIT_FAILURE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    chosen.run(bytesAt(data, size));
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    const QByteArray text = chosen.json && seed % 2 == 0 ? mutateJson(bytesAt(data, size), seed) : QByteArray();
    if (text.isEmpty() || size_t(text.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::ranges::copy(text, data);
    return text.size();
}
// NOLINTEND(readability-identifier-naming, readability-non-const-parameter)
