#pragma once
// Answers the modal dialog that the code under test is about to show: a zero-delay timer waits
// for QApplication::activeModalWidget() and hands it to the test's action.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tally::testing {

inline void whenModalShown(std::function<void(QWidget&)> act, int attempts = 200) {
    QTimer::singleShot(0, [act = std::move(act), attempts]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(*modal);
            return;
        }
        if (attempts > 0) {
            whenModalShown(std::move(act), attempts - 1);
            return;
        }
        ADD_FAILURE() << "no modal dialog was shown";
        // Close whatever is open so the test ends instead of hanging.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        }
    });
}

template <typename T>
T* childByKey(QWidget& window, const char* key) {
    T* child = window.findChild<T*>(QString::fromUtf8(key));
    EXPECT_NE(child, nullptr) << "no element with key " << key;
    return child;
}

}  // namespace tally::testing
