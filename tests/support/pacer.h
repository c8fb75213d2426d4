#pragma once

#include <QElapsedTimer>

/// Holds an emulator back to a given time for each point. It starts without any delay.
class Pacer
{
public:
    Pacer() { restart(); }

    void setMsPerPoint(double ms)
    {
        msPerPoint_ = ms;
        restart();
    }

    bool isSlow() const { return msPerPoint_ > 0.0; }

    void restart()
    {
        clock_.start();
        points_ = 0;
    }

    /// Whether one more point has had its time; if so, it is counted.
    bool takePoint()
    {
        if (isSlow() && double(clock_.nsecsElapsed()) / 1e6 < double(points_ + 1) * msPerPoint_)
            return false;
        ++points_;
        return true;
    }

private:
    QElapsedTimer clock_;
    double msPerPoint_ = 0.0;
    qint64 points_ = 0;
};
