/*
 * Fetches coefficient blocks from a module line by line, hands the collected text to the parser
 * and decides from the resulting status whether another attempt makes sense. A transfer ends at
 * "END", at "ERROR", at a line that does not arrive, or at a size limit, and each leads to its own
 * status. The THROUGH reader builds on the single-block reader: it asks for one direction, then
 * the other, and turns the second round to look like the first. Callers act on the status, so the
 * difference between a block that is absent and one that failed to arrive has to survive every
 * step.
 */
#include "core/ecal/coefficient_transfer.h"

#include "core/base/log.h"

#include <algorithm>

namespace ecal {

namespace {

constexpr int kTransferRetryMs = 150;
constexpr qsizetype kMaxBlockLines = 200'000;
constexpr qsizetype kMaxBlockBytes = 32 * 1024 * 1024;

// Used only to count rows for the log when a transfer stops; the parser applies its own rules.
bool isDataLine(const QString& line)
{
    return !line.startsWith('!') && !line.startsWith('#') && !line.startsWith("START") && !line.startsWith("OPTION");
}

Block parseAndLog(const QStringList& lines, const QString& blockName)
{
    const Block block = parseCoefficients(lines, blockName);
    if (block.status == BlockStatus::Ok) {
        logMessage(
            LogLevel::Info,
            QString("SabrelCAL: read %1 points for %2").arg(block.coefficients.frequencyHz.size()).arg(blockName));
    }
    return block;
}

Block fetchCoefficients(Module& module, const QString& setName, const QString& blockName)
{
    const QString command = QString(":COEFF:GET? %1 %2").arg(setName, blockName);
    send(module, command);
    logMessage(LogLevel::Info, QString("SabrelCAL: reading %1 from set %2 ...").arg(blockName, setName));

    QStringList lines;
    qsizetype lineCount = 0;
    qsizetype byteCount = 0;
    // Both limits are tested before each read, so the line that crosses one is still taken in.
    // Leaving the loop this way means no "END" came in time, which is reported as `Endless`.
    while (lineCount <= kMaxBlockLines && byteCount <= kMaxBlockBytes) {
        QString problem;
        const std::optional<QString> received = readLine(module, module.timing.blockLineMs, &problem);
        if (!received) {
            logMessage(LogLevel::Warning, QString("SabrelCAL: stream stopped after %1 points for %2 (%3)")
                                              .arg(std::ranges::count_if(lines, isDataLine))
                                              .arg(blockName, problem));
            return Block::failure(BlockStatus::Broken, problem);
        }
        ++lineCount;
        // The extra one stands for the line feed that `readLine` has removed, so that even blank
        // lines count towards the limit.
        byteCount += received->size() + 1;

        const QString line = received->trimmed();
        if (line == "END") {
            // Whatever follows "END" belongs to no block and must not be read as the start of the
            // next reply.
            module.link.discardInput();
            return parseAndLog(lines, blockName);
        }
        if (line == "ERROR")
            return Block::failure(BlockStatus::Refused, refusalText(blockName));
        // The module may echo the command. The echo is no coefficient row, and the parser would
        // reject the whole block for it.
        if (!line.isEmpty() && line.compare(command, Qt::CaseInsensitive) != 0)
            lines.append(line);
    }
    return Block::failure(BlockStatus::Endless, invalidRowText(lineCount, blockName));
}

bool isThrough(const Block& block)
{
    // The last column is filled only by rows of nine numbers, a frequency and four complex values.
    // A block with fewer columns parses as `Ok` but does not describe a THROUGH.
    return block.status == BlockStatus::Ok && !block.coefficients.columns.back().isEmpty();
}

} // namespace

QString standardName(Standard standard, int port, int partner)
{
    const QString farPort = standard == Standard::Through ? QString::number(partner) : QString();
    return QString("P%1%2_%3").arg(QString::number(port), farPort, standardText(standard));
}

Block readCoefficients(Module& module, const QString& setName, const QString& blockName)
{
    // An endless block gets no second try: the module is still sending, and the rest would pass for a new block.
    Block block = fetchCoefficients(module, setName, blockName);
    if (block.status == BlockStatus::Empty || block.status == BlockStatus::Broken) {
        module.timing.wait(kTransferRetryMs);
        // The second attempt may come back `Empty` only because the first one was cut off. Keeping
        // the first status turns Broken then Empty into `Broken`, while Empty then Empty stays
        // `Empty`.
        const BlockStatus firstStatus = block.status;
        block = fetchCoefficients(module, setName, blockName);
        // A bare "END" after a broken transfer may be that transfer's late end. It does not show an empty block.
        if (block.status == BlockStatus::Empty)
            block.status = firstStatus;
    }
    if (block.status != BlockStatus::Ok)
        block.error = QString("SabrelCAL coefficients for %1: %2").arg(blockName, block.error);
    return block;
}

Block readThroughCoefficients(Module& module, const QString& setName, int portA, int portB)
{
    const Block forward = readCoefficients(module, setName, standardName(Standard::Through, portA, portB));
    // After an endless block the module is still sending, so asking for the other direction would
    // read the remains of this one.
    if (isThrough(forward) || forward.status == BlockStatus::Endless)
        return forward;

    Block reverse = readCoefficients(module, setName, standardName(Standard::Through, portB, portA));
    if (isThrough(reverse)) {
        // Seen from the other end the ports swap roles: S11, S21, S12, S22 becomes S22, S12, S21,
        // S11, which is exactly the reversed order of the columns.
        std::ranges::reverse(reverse.coefficients.columns);
        return reverse;
    }

    // Neither direction gave a usable THROUGH. Only refusals, empty blocks and blocks with too few
    // columns may end as `Empty`, because the calibration takes that status as leave to assume an
    // ideal THROUGH. A failed transfer has to stay an error.
    if (forward.status == BlockStatus::Broken)
        return forward;
    if (reverse.status == BlockStatus::Broken || reverse.status == BlockStatus::Endless)
        return reverse;
    return Block::failure(BlockStatus::Empty, {});
}

} // namespace ecal
