// A stand-in for the logging program: a window titled as asked whose text field takes every key
// it receives. After each change the field's whole text is written to a file, so a test can wait
// for what arrived.
//
//   on_enter_window TITLE FILE X Y
//
// The window is small and placed at X, Y, so that it covers nothing the test clicks on.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: on_enter_window TITLE FILE X Y\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[2]);
  auto save = [path](const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(text.toUtf8());
  };
  save(QString());

  QPlainTextEdit field;
  field.setWindowTitle(QString::fromLocal8Bit(argv[1]));
  field.setGeometry(std::atoi(argv[3]), std::atoi(argv[4]), 240, 50);
  QObject::connect(&field, &QPlainTextEdit::textChanged, [&] { save(field.toPlainText()); });
  field.show();
  return QApplication::exec();
}
