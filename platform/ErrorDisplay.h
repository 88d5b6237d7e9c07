#pragma once

#include <QString>

#include <cstddef>

// Where errors that escape an event handler are shown to the user.
class TErrorDisplay {
public:
    virtual ~TErrorDisplay() = default;
    virtual void ShowError(const QString &text) = 0;
    // An error that stands for count like events of one kind (see ECountedError); a display
    // that counts nothing shows it as one error.
    virtual void ShowCountedError(const QString &text, const QString &morePhrase,
                                  std::size_t count) {
        static_cast<void>(morePhrase);
        static_cast<void>(count);
        ShowError(text);
    }
    // An error shown before no longer holds: a display that still shows it closes it.
    virtual void WithdrawError(const QString &text) { static_cast<void>(text); }
};
