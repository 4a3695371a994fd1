#pragma once
// Character classes and case mappings in a byte form and a wide form. The byte forms are plain ASCII (bytes from
// 0x80 up belong to no class); the wide forms use ASCII below 128 and the current locale above, and count the
// symbol points of the letter-modifier list as letters.

namespace awString {

bool isAscii(char c);
bool isAscii(wchar_t c);
bool isAscii(const char* text);
bool isUpper(char c);
bool isUpper(wchar_t c);
bool isLower(char c);
bool isLower(wchar_t c);
bool isSpace(char c);
bool isSpace(wchar_t c);
bool isCntrl(char c);
bool isCntrl(wchar_t c);
bool isDigit(char c);
bool isDigit(wchar_t c);
bool isXDigit(char c);
bool isXDigit(wchar_t c);
bool isAlpha(char c);
bool isAlpha(wchar_t c);
bool isAlnum(char c);
bool isAlnum(wchar_t c);
bool isPunct(char c);
bool isPunct(wchar_t c);
bool isPrint(char c);
bool isPrint(wchar_t c);
bool isGraph(char c);
bool isGraph(wchar_t c);
bool isLetterModifier(char c);
bool isLetterModifier(wchar_t c);
bool isNewLine(char c);
bool isNewLine(wchar_t c);
bool isTab(char c);
bool isTab(wchar_t c);

char toUpper(char c);
char toLower(char c);
wchar_t toUpper(wchar_t c);
wchar_t toLower(wchar_t c);

// The number of points in the letter-modifier list.
unsigned letterModifierCount();

} // namespace awString
