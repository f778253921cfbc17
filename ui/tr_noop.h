#pragma once
// Marks a window text for translation where it is written, and leaves it as it is: shell and
// dialogs keep comparing events with their source texts, and the Qt window port translates the
// text in `context` (the window's translation context) only when it draws it. lupdate finds the
// marks when it is told that TR_NOOP spells QT_TRANSLATE_NOOP (translations/CMakeLists.txt);
// a `//:` comment right above a mark reaches the translator.
#define TR_NOOP(context, text) text
