#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Velmora 2.0");
    label.setWindowTitle("Velmora - 32Bit");
    label.show();
    return app.exec();
}
