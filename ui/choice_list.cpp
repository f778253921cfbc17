#include "ui/choice_list.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace tally::ui {

ChoiceList::ChoiceList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &ChoiceList::choose);
}

void ChoiceList::onChoice(std::function<void()> chosen) {
    chosen_ = std::move(chosen);
}

void ChoiceList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool choosingKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (choosingKey && plain && currentItem()) {
        event->accept();
        choose(currentItem());
        return;
    }
    // Everything else, Escape included, keeps Qt's meaning: moves stay moves, and the dialog
    // hears Escape as its close button.
    QListWidget::keyPressEvent(event);
}

void ChoiceList::choose(QListWidgetItem* row) {
    if (!row) return;
    // The event carries the selection: make it the chosen row, whatever was highlighted before.
    setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
    if (chosen_) chosen_();
}

QString fieldPerLineToolTip(const QString& row) {
    static const QRegularExpression kFieldGap(QStringLiteral(" {2,}"));
    QStringList fields = row.trimmed().split(kFieldGap, Qt::SkipEmptyParts);
    // The texts come from the nodes' replies: shown as text, never read as markup, never wrapped.
    for (QString& field : fields) field = field.toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>%1</p>")
        .arg(fields.join(QStringLiteral("<br>")));
}

}  // namespace tally::ui
