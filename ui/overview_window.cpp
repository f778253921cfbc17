#include "ui/overview_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/overview_model.h"
#include "ui/translation.h"

namespace tally::ui {

namespace {

// The tick polls every 5 s unless the operator sets another interval.
constexpr int kDefaultIntervalSeconds = 5;
constexpr int kLongestIntervalSeconds = 3600;
constexpr int kSmallestTableWidth = 900;

QString accessible(const QString& text) {
    return text.trimmed();
}

}  // namespace

OverviewWindow::OverviewWindow(QWidget* parent, Report reportTo)
    : QWidget(parent, Qt::Window), report_(std::move(reportTo)) {
    setObjectName(QStringLiteral("-Overview-"));
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QHBoxLayout;
    refresh_ = new QPushButton(this);
    refresh_->setObjectName(QString::fromLatin1(kOverviewRefresh));
    refresh_->setAutoDefault(false);
    tick_ = new QCheckBox(this);
    tick_->setObjectName(QStringLiteral("-OverviewTickBox-"));
    interval_ = new QSpinBox(this);
    interval_->setObjectName(QStringLiteral("-OverviewInterval-"));
    interval_->setRange(1, kLongestIntervalSeconds);
    interval_->setValue(kDefaultIntervalSeconds);
    seconds_ = new QLabel(this);
    seconds_->setBuddy(interval_);
    save_ = new QPushButton(this);
    save_->setObjectName(QString::fromLatin1(kOverviewSave));
    save_->setAutoDefault(false);
    apply_ = new QPushButton(this);
    apply_->setObjectName(QString::fromLatin1(kOverviewApply));
    apply_->setAutoDefault(false);
    controls->addWidget(refresh_);
    controls->addSpacing(12);
    controls->addWidget(tick_);
    controls->addWidget(interval_);
    controls->addWidget(seconds_);
    controls->addStretch(1);
    controls->addWidget(save_);
    controls->addWidget(apply_);
    layout->addLayout(controls);

    model_ = new OverviewModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(OverviewModel::kSortRole);
    sorted_->setDynamicSortFilter(true);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("-OverviewTable-"));
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);  // Tab leaves the table; arrows move inside it
    table_->verticalHeader()->hide();
    // Every column as wide as its widest text, also after a refresh brings a longer one ("no answer
    // since ..."); the window grows to show them all.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Measuring a few hundred rows finds the widths; a full subnet would make every refresh measure
    // a thousand.
    table_->horizontalHeader()->setResizeContentsPrecision(40);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumSize(kSmallestTableWidth, 200);
    layout->addWidget(table_, 1);

    findingsCaption_ = new QLabel(this);
    findings_ = new QListWidget(this);
    findings_->setObjectName(QStringLiteral("-OverviewFindings-"));
    findings_->setMaximumHeight(140);
    findingsCaption_->setBuddy(findings_);
    layout->addWidget(findingsCaption_);
    layout->addWidget(findings_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("-OverviewStatus-"));
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { report(kOverviewTick); });
    connect(tick_, &QCheckBox::toggled, this, [this] { startOrStopTimer(); });
    connect(interval_, &QSpinBox::valueChanged, this, [this] { startOrStopTimer(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { report(kOverviewRefresh); });
    connect(save_, &QPushButton::clicked, this, [this] { report(kOverviewSave); });
    connect(apply_, &QPushButton::clicked, this, [this] { report(kOverviewApply); });
    // Return, Enter or a double-click on a row.
    connect(table_, &QTableView::activated, this, [this] { report(kOverviewChoose); });

    setTabOrder(refresh_, tick_);
    setTabOrder(tick_, interval_);
    setTabOrder(interval_, save_);
    setTabOrder(save_, apply_);
    setTabOrder(apply_, table_);
    setTabOrder(table_, findings_);
}

void OverviewWindow::setContent(const OverviewContent& content) {
    setTexts(content);
    model_->setContent(content.context, content.texts.columns, content.rows);
    if (!sortedOnce_ && model_->columnCount() > 0) {
        // First by address; the operator's own choice of column stays from then on.
        table_->sortByColumn(0, Qt::AscendingOrder);
        sortedOnce_ = true;
    }
    fitTableWidth();
    if (!table_->currentIndex().isValid() && sorted_->rowCount() > 0) {
        table_->setCurrentIndex(sorted_->index(0, 0));
    }
    findings_->clear();
    for (const OverviewFinding& finding : content.findings) {
        auto* item = new QListWidgetItem(
            translatedText(content.context, finding.text.text, finding.text.values), findings_);
        if (finding.problem) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    status_->setText(translatedText(content.context, content.status.text, content.status.values));
    // Named after the text it shows now, so a screen reader reads this poll's line, not the last.
    status_->setAccessibleName(accessible(status_->text()));
}

std::string OverviewWindow::currentRowId() const {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return {};
    return model_->rowId(sorted_->mapToSource(current).row()).toStdString();
}

void OverviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startOrStopTimer();
}

void OverviewWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The tick polls only while the window is open.
    timer_->stop();
}

void OverviewWindow::report(const char* name) {
    Event event;
    event.name = name;
    event.texts[kOverviewRowKey] = currentRowId();
    report_(std::move(event));
}

void OverviewWindow::setTexts(const OverviewContent& content) {
    const auto shown = [&](const std::string& text) {
        return translatedText(content.context, text);
    };
    const OverviewTexts& texts = content.texts;
    setWindowTitle(shown(texts.title));
    refresh_->setText(shown(texts.refresh));
    tick_->setText(shown(texts.every));
    seconds_->setText(shown(texts.seconds));
    save_->setText(shown(texts.save));
    apply_->setText(shown(texts.apply));
    save_->setVisible(!texts.save.empty());
    apply_->setVisible(!texts.apply.empty());
    findingsCaption_->setText(shown(texts.findings));
    for (QWidget* widget : std::initializer_list<QWidget*>{refresh_, tick_, save_, apply_}) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            widget->setAccessibleName(accessible(button->text()));
        }
    }
    const QString interval = accessible(shown(texts.every) + " N " + shown(texts.seconds));
    interval_->setAccessibleName(interval);
    // The spin box's own text field is what takes the focus.
    if (auto* field = interval_->findChild<QLineEdit*>()) field->setAccessibleName(interval);
    table_->setAccessibleName(accessible(shown(texts.title)));
    findings_->setAccessibleName(accessible(shown(texts.findings)));
}

// Wide enough for every column at once, as far as the screen allows: an operator compares nodes
// across the whole row.
// The last column is stretched to the view's width, so its own size is the window's, not its
// text's: it is measured by its text, or the width would feed back into itself at each refresh.
void OverviewWindow::fitTableWidth() {
    const int frame = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    QHeaderView* header = table_->horizontalHeader();
    int wanted = frame;
    const int last = header->count() - 1;
    for (int column = 0; column < last; ++column) {
        wanted += header->sectionSize(column);
    }
    if (last >= 0) {
        // QTableView hides this measure, which every item view offers.
        const QAbstractItemView* view = table_;
        wanted += std::max(header->sectionSizeHint(last), view->sizeHintForColumn(last));
    }
    if (const QScreen* screen = this->screen()) {
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    }
    table_->setMinimumWidth(std::max(wanted, kSmallestTableWidth));
}

void OverviewWindow::startOrStopTimer() {
    if (tick_->isChecked() && isVisible()) {
        timer_->start(interval_->value() * 1000);
    } else {
        timer_->stop();
    }
}

}  // namespace tally::ui
