#include "editor/FrmMain.h"

#include "app/StartUpAndShutdown.h"
#include "platform/HandlerErrors.h"

void TFrmAkai::buResetAllClick(QObject *) {
    m_sender->SendReset();
    m_startUp->InitParts(true, false);
}

void TFrmAkai::buResetPartClick(QObject *) {
    m_startUp->InitParts(false, false);
}

// Runs while the window is destroyed, which must not throw: a failing write ends the writing
// and is shown.
void TFrmAkai::FormDestroy(QObject *) {
    try {
        m_startUp->StoreEverything();
    } catch (...) {
        try {
            ShowCurrentError();
        } catch (...) {
        }
        if (OnStoreFailed)
            OnStoreFailed(this);
    }
}

void TFrmAkai::InitParts(bool allParts, bool fromStore) {
    m_startUp->InitParts(allParts, fromStore);
}

TFrmGauge *TFrmAkai::ProgressWindow() const {
    return m_startUp->ProgressWindow();
}
