#include "InfoParts.h"

#include "Widgets.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace InfoParts {

QString rightsLine(bool english, bool withAuthor)
{
    QString line = QStringLiteral("© 2026 ");
    if (withAuthor)
        line += AuthorName + QLatin1String(". ");
    return line + (english ? QStringLiteral("All rights reserved")
                           : QStringLiteral("Tutti i diritti riservati"));
}

void setUpWindow(QDialog* window, const char* name, const QString& title, QSize clientSize)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(title);
    window->setWindowIcon(appIcon());
    window->setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window->setFont(font);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->resize(clientSize);
}

QPushButton* addOkButton(QDialog* window, QRect bounds)
{
    auto* button = makeChild<QPushButton>(window, "OKButton", bounds,
                                          window->style()->standardIcon(QStyle::SP_DialogOkButton),
                                          QStringLiteral("OK"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, window, &QDialog::accept);
    return button;
}

QPlainTextEdit* addTextBox(QWidget* parent, QRect bounds, const QString& text)
{
    auto* memo = makeChild<QPlainTextEdit>(parent, "Memo1", bounds, text);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

} // namespace InfoParts
