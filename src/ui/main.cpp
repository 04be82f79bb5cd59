#include <QApplication>

#include "ui/Main.h"
#include "ui/QtDialogs.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvex::QtDialogs dialogs;
    tarvex::Main window(dialogs);
    window.Load();
    window.show();
    return QApplication::exec();
}
