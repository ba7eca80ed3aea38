#include <QTest>

class Stub : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(Stub)
#include "tst_languagestore.moc"
