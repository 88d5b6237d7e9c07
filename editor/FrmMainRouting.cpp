// The handlers of the main window's MIDI routing: device selection, pass-through, activity
// LEDs, panic and the drum editor's test note, all carried out by its routing.

#include "editor/FrmMain.h"

#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"

#include "controls/SpinEdit.h"
#include "editor/MidiRouting.h"
#include "platform/HandlerErrors.h"

#include <QComboBox>

#include <exception>

void TFrmAkai::FillDeviceLists() {
    m_routing->FillDeviceLists();
}

void TFrmAkai::CloseOutput() {
    m_routing->CloseOutput();
}

void TFrmAkai::Panic() {
    m_routing->Panic();
}

void TFrmAkai::cbDeviceChange(QObject *sender) {
    for (const std::exception_ptr &error : m_routing->ReopenDevices())
        RunHandler([&] { std::rethrow_exception(error); });
    // The module just chosen is brought in step with the editor at once.
    if (sender == m_module->cbOutDev)
        SendSetUp();
}

void TFrmAkai::miMIDIMidiInput(QObject *) {
    m_routing->PassInputThrough();
}

void TFrmAkai::miMIDIMalformed(QObject *) {
    m_routing->ReportMalformedInput();
}

void TFrmAkai::miMIDIOverflow(QObject *) {
    m_routing->ReportDroppedInput();
}

void TFrmAkai::ftLEDTimer(QObject *) {
    m_routing->LedTick();
}

void TFrmAkai::SpeedButton1Click(QObject *) {
    Panic();
}

void TFrmAkai::buTestMouseDown(QObject *, Qt::MouseButton) {
    m_routing->TestNote(m_drums->seDrNote->Value(), true);
}

void TFrmAkai::buTestMouseUp(QObject *, Qt::MouseButton) {
    m_routing->TestNote(m_drums->seDrNote->Value(), false);
}

void TFrmAkai::PassedOn() {
    if (m_module->cbOutDev->currentIndex() >= 0)
        m_routing->OutputActivity();
}

void TFrmAkai::PassThroughChannelChanged() {
    m_routing->PassThroughChannelChanged();
}
