// The Orbalyx desktop program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orbalyx");
    // Until the start-up sequence and the real main window are in place the
    // program shows an empty main window with its title.
    QMainWindow w;
    w.setWindowTitle("Orbalyx");
    auto* label = new QLabel("Orbalyx: broadcast allocation and interference studies", &w);
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
