#pragma once
// The kit's key codes: ordinary keys are their character codes, an extended
// key is 0x1080 plus its BIOS scan code.

namespace keys {

inline constexpr int extended(int scanCode) { return 0x1080 + scanCode; }

inline constexpr int BS = 8;
inline constexpr int TAB = 9;
inline constexpr int ENTER = 13;
inline constexpr int ESC = 27;

inline constexpr int F1 = extended(0x3B);
inline constexpr int F2 = extended(0x3C);
inline constexpr int F10 = extended(0x44);
inline constexpr int fKey(int n) { return n <= 10 ? extended(0x3A + n) : extended(0x85 + n - 11); }
inline constexpr int shiftF(int n) { return extended(0x53 + n); }   // n = 1..10
inline constexpr int ctrlF(int n) { return extended(0x5D + n); }    // n = 1..10
inline constexpr int altF(int n) { return extended(0x67 + n); }     // n = 1..10
inline constexpr int ALT_F4 = altF(4);    // 0x10EB
inline constexpr int ALT_F6 = altF(6);
inline constexpr int CTRL_F4 = ctrlF(4);  // 0x10E1

inline constexpr int SHIFT_TAB = extended(0x0F);
inline constexpr int HOME = extended(0x47);
inline constexpr int UP = extended(0x48);
inline constexpr int PGUP = extended(0x49);
inline constexpr int LEFT = extended(0x4B);
inline constexpr int RIGHT = extended(0x4D);
inline constexpr int END = extended(0x4F);
inline constexpr int DOWN = extended(0x50);
inline constexpr int PGDN = extended(0x51);
inline constexpr int INS = extended(0x52);
inline constexpr int DEL = extended(0x53);
inline constexpr int ALT_MINUS = extended(0x82);

// Alt plus a letter or digit; 0 for a character that has no Alt form.
int altKey(char c);
// The letter (lower case) or digit of an Alt key, 0 when it is none.
char altLetter(int key);

inline constexpr int ALT_X = extended(0x2D);  // 0x10AD
inline constexpr int ALT_F = extended(0x21);
inline constexpr int ALT_D = extended(0x20);
inline constexpr int ALT_H = extended(0x23);

}  // namespace keys
