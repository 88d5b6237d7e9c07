#pragma once

#include <QString>

// How a long send shows what it has done: the windows step back behind a progress window for
// the time between Begin and End.
class TSendProgress {
public:
    virtual void Begin() = 0;
    virtual void Show(int minimum, int maximum, const QString &activity) = 0;
    virtual void Step(int progress) = 0;
    virtual void End() = 0;

protected:
    ~TSendProgress() = default;
};
