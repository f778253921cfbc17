#pragma once
// A list whose rows are chosen, not passed over: a click on a row, or Return, Enter or Space on the
// current row, chooses it; arrows, Home, End and the page keys only move. A list that chose on
// every move would let a keyboard user reach only the first rows.

#include <QListWidget>
#include <functional>

namespace tally::ui {

class ChoiceList : public QListWidget {
  public:
    explicit ChoiceList(QWidget* parent);

    // Called once per choice, after the chosen row became the selected one; empty: nobody hears.
    void onChoice(std::function<void()> chosen);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose(QListWidgetItem* row);

    std::function<void()> chosen_;
};

// The row's tooltip: one field per line, for rows whose fields are separated by two blanks.
QString fieldPerLineToolTip(const QString& row);

}  // namespace tally::ui
