/*
 * Turns the window's handler calls into text that a test can compare. The constructor hooks into
 * the window's OnHandler; each call brings a member function pointer, which NameOf looks up in one
 * of two tables, by the kind of handler. The name is joined with the sender and the button and
 * added to Calls, and the hook then throws if the test has asked for this handler to fail.
 */
#include "harness/HandlerCalls.h"

#include "editor/FrmMain.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <variant>

namespace Harness {

namespace {

using THandler = TFrmAkai::THandler;
using TButtonHandler = TFrmAkai::TButtonHandler;

// clang-format off
const std::array<std::pair<THandler, const char *>, 47> HandlerNames{{
    {&TFrmAkai::cbDeviceChange, "cbDeviceChange"},
    {&TFrmAkai::cbRevTypeChange, "cbRevTypeChange"},
    {&TFrmAkai::buReverbClick, "buReverbClick"},
    {&TFrmAkai::knMasterValueChange, "knMasterValueChange"},
    {&TFrmAkai::SpeedButton1Click, "SpeedButton1Click"},
    {&TFrmAkai::buResetAllClick, "buResetAllClick"},
    {&TFrmAkai::buMultiClick, "buMultiClick"},
    {&TFrmAkai::seChannelChange, "seChannelChange"},
    {&TFrmAkai::seBankChange, "seBankChange"},
    {&TFrmAkai::seProgNrChange, "seProgNrChange"},
    {&TFrmAkai::knReverbValueChange, "knReverbValueChange"},
    {&TFrmAkai::knLevelValueChange, "knLevelValueChange"},
    {&TFrmAkai::cbDrumModeClick, "cbDrumModeClick"},
    {&TFrmAkai::buResetPartClick, "buResetPartClick"},
    {&TFrmAkai::knShapeValueChange, "knShapeValueChange"},
    {&TFrmAkai::knToneValueChange, "knToneValueChange"},
    {&TFrmAkai::knSpecialValueChange, "knSpecialValueChange"},
    {&TFrmAkai::sePortaChange, "sePortaChange"},
    {&TFrmAkai::buPortaClick, "buPortaClick"},
    {&TFrmAkai::sePitchSensChange, "sePitchSensChange"},
    {&TFrmAkai::knFineValueChange, "knFineValueChange"},
    {&TFrmAkai::knCoarseValueChange, "knCoarseValueChange"},
    {&TFrmAkai::seDrNoteChange, "seDrNoteChange"},
    {&TFrmAkai::knDrumValueChange, "knDrumValueChange"},
    {&TFrmAkai::knAttackValueChange, "knAttackValueChange"},
    {&TFrmAkai::knDecayValueChange, "knDecayValueChange"},
    {&TFrmAkai::knReleaseValueChange, "knReleaseValueChange"},
    {&TFrmAkai::knRateValueChange, "knRateValueChange"},
    {&TFrmAkai::knDepthValueChange, "knDepthValueChange"},
    {&TFrmAkai::knDelayValueChange, "knDelayValueChange"},
    {&TFrmAkai::knCutOffValueChange, "knCutOffValueChange"},
    {&TFrmAkai::knResoValueChange, "knResoValueChange"},
    {&TFrmAkai::paPartChange, "paPartChange"},
    {&TFrmAkai::paMuteClick, "paMuteClick"},
    {&TFrmAkai::paProgClick, "paProgClick"},
    {&TFrmAkai::SetPrgByMenu, "SetPrgByMenu"},
    {&TFrmAkai::mnSendSetUpClick, "mnSendSetUpClick"},
    {&TFrmAkai::mnMidiSystemClick, "mnMidiSystemClick"},
    {&TFrmAkai::mnQuitClick, "mnQuitClick"},
    {&TFrmAkai::mnAboutClick, "mnAboutClick"},
    {&TFrmAkai::mnMidiMonitorClick, "mnMidiMonitorClick"},
    {&TFrmAkai::mnKeyboardClick, "mnKeyboardClick"},
    {&TFrmAkai::miMIDIMidiInput, "miMIDIMidiInput"},
    {&TFrmAkai::miMIDIMalformed, "miMIDIMalformed"},
    {&TFrmAkai::miMIDIOverflow, "miMIDIOverflow"},
    {&TFrmAkai::ftLEDTimer, "ftLEDTimer"},
}};

// These handlers also take a mouse button, so their pointers have another type and need a table of
// their own.
const std::array<std::pair<TButtonHandler, const char *>, 4> ButtonHandlerNames{{
    {&TFrmAkai::buTestMouseDown, "buTestMouseDown"},
    {&TFrmAkai::buTestMouseUp, "buTestMouseUp"},
    {&TFrmAkai::paChannelMouseDown, "paChannelMouseDown"},
    {&TFrmAkai::paLevelMouseDown, "paLevelMouseDown"},
}};
// clang-format on

template <class THandlerOf, std::size_t N>
const char *NameIn(const std::array<std::pair<THandlerOf, const char *>, N> &names,
                   THandlerOf handler) {
    // Member function pointers cannot be ordered or turned into a name, so the table is searched
    // from its start by equality. The template serves both tables, and the type of the pointer
    // must be that of the table.
    for (const auto &[each, name] : names)
        if (each == handler)
            return name;
    // Null tells NameOf that the handler has no name.
    return nullptr;
}

QString NameOf(const std::variant<THandler, TButtonHandler> &handler) {
    const char *name = nullptr;
    // get_if gives null when the variant holds the other kind, so the else branch can take the
    // button handler without a further check.
    if (const auto *plain = std::get_if<THandler>(&handler))
        name = NameIn(HandlerNames, *plain);
    else
        name = NameIn(ButtonHandlerNames, std::get<TButtonHandler>(handler));
    // Stops the test program instead of noting a blank, so a handler newly connected in the window
    // needs an entry in the table above before the tests can run it.
    if (name == nullptr)
        qFatal("A handler without a name in the test's table ran");
    return QLatin1String(name);
}

} // namespace

THandlerCalls::THandlerCalls(TFrmAkai &window) {
    // The lambda holds the address of this object, so the object must stay where it is and live
    // for as long as the window may run a handler. The assignment replaces a hook set before,
    // which means that one recorder per window is in effect.
    window.OnHandler = [this](const TFrmAkai::THandlerCall &call) {
        const QString handler = NameOf(call.Handler);
        // A call without a sender has no object name to ask for, hence the dash, which keeps the
        // second word in its place.
        QString noted = handler + QLatin1Char(' ') +
                        (call.Sender != nullptr ? call.Sender->objectName() : QStringLiteral("-"));
        // Handlers called without a button get no third word. The number is Qt's own value: 1 for
        // the left button, 2 for the right.
        if (call.Button != Qt::NoButton)
            noted += QLatin1Char(' ') + QString::number(static_cast<int>(call.Button));
        // Noted ahead of the throw, so a failing handler is in the list too. Failing is compared
        // with the bare handler name, without sender or button, and is read at each call, so a
        // test can set or clear it while the window lives.
        Calls.append(noted);
        if (Failing == handler)
            throw std::runtime_error("MIDI Output device not open");
    };
}

} // namespace Harness
