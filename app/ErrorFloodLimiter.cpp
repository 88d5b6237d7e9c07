/*
 * Keeps a flood of errors from opening box after box. Report counts an error under its kind in
 * m_kinds, and ShowDue shows the kinds whose quiet time is over, which a new kind's is at once.
 * Errors that arrive during a box or a quiet time are only counted, and the single-shot timer
 * m_quietEnd calls ShowDue again when the next waiting kind falls due.
 */
#include "app/ErrorFloodLimiter.h"

#include <algorithm>
#include <utility>

namespace {
QString SameTextPhrase() {
    return QStringLiteral("more like it");
}

QString OtherKindsPhrase() {
    return QStringLiteral("more errors of other kinds");
}
} // namespace

TErrorFloodLimiter::TErrorFloodLimiter(TErrorDisplay &display, TClock clock, QObject *parent)
    : QObject(parent), m_display(&display), m_clock(std::move(clock)) {
    m_quietEnd.setSingleShot(true);
    connect(&m_quietEnd, &QTimer::timeout, this, &TErrorFloodLimiter::ShowDue);
}

void TErrorFloodLimiter::ShowError(const QString &text) {
    Report(text, text, SameTextPhrase(), 1);
}

void TErrorFloodLimiter::ShowCountedError(const QString &text, const QString &morePhrase,
                                          std::size_t count) {
    if (count > 0)
        Report(morePhrase, text, morePhrase, count);
}

void TErrorFloodLimiter::WithdrawError(const QString &text) {
    // Plain errors are keyed by their text, so this drops their waiting count; counted errors are
    // keyed by their phrase instead.
    if (const auto found = m_kinds.find(text); found != m_kinds.end())
        found->second.Waiting = 0;
    m_display->WithdrawError(text);
}

void TErrorFloodLimiter::Report(const QString &key, const QString &text, const QString &morePhrase,
                                std::size_t count) {
    TKind &kind = KindOf(key, morePhrase);
    // The first error of a waiting batch supplies the text; later ones only raise the count.
    if (kind.Waiting == 0)
        kind.Text = text;
    kind.Waiting += count;
    ShowDue();
}

// A box may be open further up the stack, holding a reference into the map: kinds are only
// ever forgotten by ShowDue once no box is open.
TErrorFloodLimiter::TKind &TErrorFloodLimiter::KindOf(const QString &key,
                                                      const QString &morePhrase) {
    if (const auto found = m_kinds.find(key); found != m_kinds.end())
        return found->second;
    // Once the map is full, new kinds share one collecting entry, which may come on top of
    // MaxKinds.
    if (m_kinds.size() >= MaxKinds) {
        TKind &other = m_kinds[OtherKindsPhrase()];
        other.MorePhrase = OtherKindsPhrase();
        return other;
    }
    TKind &kind = m_kinds[key];
    kind.MorePhrase = morePhrase;
    return kind;
}

void TErrorFloodLimiter::ShowDue() {
    // The modal box runs an event loop, so reports and the timer can re-enter here. The outer loop
    // picks up what they leave.
    if (m_showing)
        return;
    // Each round searches from the start, since the map may have grown while a box was open.
    for (;;) {
        const auto now = m_clock();
        const auto due = std::find_if(m_kinds.begin(), m_kinds.end(), [&](const auto &entry) {
            return entry.second.Waiting > 0 && entry.second.QuietUntil <= now;
        });
        if (due == m_kinds.end())
            break;
        Show(due->second);
    }
    ForgetQuietKinds();
    ArmTimer();
}

void TErrorFloodLimiter::Show(TKind &kind) {
    QString text = kind.Text;
    // Five waiting errors give the text and "… and 4 more like it".
    if (kind.Waiting > 1)
        text += QStringLiteral("\n… and %1 %2").arg(kind.Waiting - 1).arg(kind.MorePhrase);
    // Reset before the box opens, so that errors arriving meanwhile count towards the next one.
    kind.Waiting = 0;
    m_showing = true;
    // The display runs a modal box; whatever comes meanwhile is counted under its kind.
    try {
        m_display->ShowError(text);
    } catch (...) {
    }
    m_showing = false;
    // The quiet time starts when the box closes, however long it was open.
    kind.QuietUntil = m_clock() + QuietTime;
}

void TErrorFloodLimiter::ForgetQuietKinds() {
    const auto now = m_clock();
    std::erase_if(m_kinds, [&](const auto &entry) {
        return entry.second.Waiting == 0 && entry.second.QuietUntil <= now;
    });
}

void TErrorFloodLimiter::ArmTimer() {
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::time_point::max();
    for (const auto &[key, kind] : m_kinds)
        if (kind.Waiting > 0)
            next = std::min(next, kind.QuietUntil);
    // The maximum still standing means that no kind waits.
    if (next == std::chrono::steady_clock::time_point::max()) {
        m_quietEnd.stop();
        return;
    }
    // The cast drops fractions of a millisecond, so the timer may fire slightly early; ShowDue
    // then finds nothing due and arms it again.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - m_clock());
    m_quietEnd.start(std::max(wait, std::chrono::milliseconds{0}));
}
