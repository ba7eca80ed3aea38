#include "ui/info/AuthorWindow.h"

#include "i18n/Messages.h"
#include "platform/desktop/Desktop.h"
#include "ui/common/Widgets.h"
#include "ui/info/InfoParts.h"

#include <QFrame>
#include <QPushButton>
#include <QUrl>

TFrmAutore::TFrmAutore(Desktop& desktop) : m_desktop(desktop)
{
    InfoParts::setUpWindow(this, "FrmAutore", QStringLiteral("Autor Info"), {370, 206});
    Panel1 = makeChild<QFrame>(this, "Panel1", QRect(72, 19, 233, 150));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new CaptionLabel(QStringLiteral("Label1"),
                              InfoParts::asCaption(InfoParts::authorName()), Panel1);
    Label1->move(16, 24);
    Label2 = new CaptionLabel(QStringLiteral("Label2"), QString(), Panel1);
    Label2->move(16, 55);
    Label3 = new CaptionLabel(QStringLiteral("Label3"), QString(), Panel1);
    Label3->move(16, 88);
    makeLink(Label3, 16, true, true);
    OKButton = InfoParts::addOkButton(this, {141, 175, 77, 27});
    setLanguage(true);
    connect(Label3, &CaptionLabel::clicked, this, &TFrmAutore::Label3Click);
}

void TFrmAutore::setLanguage(bool english)
{
    // Label1 names the author just above, so the line leaves the name out; should it still not
    // fit the panel, it is cut short and the whole line shows as the label's tooltip.
    const InfoParts::FittedLine rights = InfoParts::fitRightsLine(
        InfoParts::rightsLine(english), InfoParts::authorName(), Label2->fontMetrics(),
        Panel1->contentsRect().right() - Label2->x());
    Label2->setCaption(rights.caption);
    Label2->setToolTip(rights.toolTip);
    Label3->setCaption(Messages::text(Messages::Id::SendMail, english));
}

void TFrmAutore::Label3Click()
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(InfoParts::authorMail());
    m_desktop.openUrl(mail);
}
