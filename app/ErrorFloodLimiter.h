#pragma once

#include "platform/ErrorDisplay.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>

// Keeps a flood of errors from burying the user in message boxes: one box at a time, and
// errors of a kind that come while a box is open, or within QuietTime after a box of that
// kind has closed, are counted rather than shown. The next box of that kind tells how many
// were not shown; the count is shown by itself when the quiet time ends and nothing else
// came. Errors of one kind are those with the same text, or counted errors with the same
// phrase. What is kept between boxes is a count and one text per kind, for at most MaxKinds.
class TErrorFloodLimiter : public QObject, public TErrorDisplay {
    Q_OBJECT
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds QuietTime{5000};
    static constexpr std::size_t MaxKinds = 32;

    explicit TErrorFloodLimiter(TErrorDisplay &display, TClock clock = &Now,
                                QObject *parent = nullptr);

    void ShowError(const QString &text) override;
    void ShowCountedError(const QString &text, const QString &morePhrase,
                          std::size_t count) override;
    // Closes the box of the error if it is open, and forgets what of its kind was not shown.
    void WithdrawError(const QString &text) override;

    // Where the errors that are shown go from now on.
    void SetDisplay(TErrorDisplay &display) { m_display = &display; }
    // Shows, one after the other, what waits and is past its quiet time; runs by itself when
    // a quiet time ends.
    void ShowDue();

private:
    struct TKind {
        QString Text;
        QString MorePhrase;
        std::size_t Waiting = 0;
        std::chrono::steady_clock::time_point QuietUntil{};
    };

    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
    void Report(const QString &key, const QString &text, const QString &morePhrase,
                std::size_t count);
    TKind &KindOf(const QString &key, const QString &morePhrase);
    void Show(TKind &kind);
    void ForgetQuietKinds();
    void ArmTimer();

    TErrorDisplay *m_display;
    TClock m_clock;
    std::map<QString, TKind> m_kinds;
    bool m_showing = false;
    QTimer m_quietEnd;
};
