// What the user sees while the editor starts: the logo of the four base
// letters over the whole screen, the welcome window and the credits window.
#pragma once

#include <array>
#include <string_view>

namespace startup {

extern const std::array<std::string_view, 25> LogoLines;     // 36 characters each
extern const std::array<std::string_view, 6> WelcomeLines;   // 23 characters each
extern const std::array<std::string_view, 3> CreditTexts;    // 24, 24 and 23 characters

void DrawLogo();
void ShowWelcome();
void ShowCredits();

}  // namespace startup
