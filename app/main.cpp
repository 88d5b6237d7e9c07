#include "app/Application.h"
#include "app/MessageBoxErrorDisplay.h"

#include <QMainWindow>

int main(int argc, char **argv) {
    TMessageBoxErrorDisplay errorDisplay;
    TApplication app(argc, argv, errorDisplay);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pultrion"));
    window.show();
    return app.exec();
}
