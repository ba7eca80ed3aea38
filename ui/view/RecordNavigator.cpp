#include "ui/view/RecordNavigator.h"

#include "data/records/RecordStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

RecordNavigator::RecordNavigator(RecordStore& store, Runner run, QWidget* parent)
    : QWidget(parent), m_store(store), m_run(std::move(run))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto button = [&](const char* name, const QString& glyph, const QString& tip,
                            void (RecordStore::*step)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, step] { m_run([this, step] { (m_store.*step)(); }); });
        return b;
    };
    m_first =
        button("First", QStringLiteral("|\u25C0"), QStringLiteral("First"), &RecordStore::first);
    m_prior =
        button("Prior", QStringLiteral("\u25C0"), QStringLiteral("Prior"), &RecordStore::prior);
    m_next = button("Next", QStringLiteral("\u25B6"), QStringLiteral("Next"), &RecordStore::next);
    m_last = button("Last", QStringLiteral("\u25B6|"), QStringLiteral("Last"), &RecordStore::last);
    m_delete = button("Delete", QStringLiteral("\u2212"), QStringLiteral("Delete"),
                      &RecordStore::deleteCurrent);
    setFocusPolicy(Qt::TabFocus);
    connect(&store, &RecordStore::currentChanged, this, &RecordNavigator::updateButtons);
    updateButtons();
}

void RecordNavigator::updateButtons()
{
    const int row = m_store.currentRow();
    const int count = m_store.count();
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    m_next->setEnabled(row >= 0 && row < count - 1);
    m_last->setEnabled(row >= 0 && row < count - 1);
    m_delete->setEnabled(row >= 0);
}

void RecordNavigator::keyPressEvent(QKeyEvent* event)
{
    QToolButton* button = nullptr;
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            button = m_first;
            break;
        case Qt::Key_Left:
            button = m_prior;
            break;
        case Qt::Key_Right:
            button = m_next;
            break;
        case Qt::Key_End:
            button = m_last;
            break;
        default:
            break;
        }
    }
    if (button)
        button->click(); // a disabled button, as at either end, does nothing
    else
        QWidget::keyPressEvent(event);
}
