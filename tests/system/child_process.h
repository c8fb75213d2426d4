#pragma once

#include <QProcess>

/// Throws, which fails the test.
void require(bool condition, const QString& problem);

/// This process's environment without the emulated devices, for everything but the program itself.
QProcessEnvironment toolEnvironment();

/// A process that outlives neither this object nor the test, even one that crashes.
class ChildProcess : public QProcess
{
public:
    ChildProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment = toolEnvironment());
    ~ChildProcess() override;
    Q_DISABLE_COPY_MOVE(ChildProcess)

    /// The next line of its standard output, by which a server says that it is ready.
    QString awaitLine();
    void awaitEnd();
    /// Waits for the end, which must be a success, and returns the standard output.
    QString result();
};
