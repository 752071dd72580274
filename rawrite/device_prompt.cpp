/*
 * Asks on standard output and reads one line of standard input; no value means the input ended
 * before any answer.
 */
#include "rawrite/device_prompt.h"

#include <cstdio>
#include <string>

namespace rawrite {

std::optional<bool> confirmOverwrite(std::string_view label, std::string_view reason) {
    const std::string question = std::string(label) + ": " + std::string(reason) +
                                 "; everything on it is lost.\n"
                                 "Type yes to write the image to it: ";
    std::fputs(question.c_str(), stdout);
    // The question ends without a line feed, so it could stay buffered while getchar waits.
    std::fflush(stdout);
    std::string answer;
    int c = std::getchar();
    for (; c != EOF && c != '\n'; c = std::getchar()) answer += static_cast<char>(c);
    // Text cut off by the end of input still counts; an empty line means no.
    if (c == EOF && answer.empty()) {
        std::putchar('\n');  // end the question's line before the failure line
        std::fflush(stdout);
        return std::nullopt;
    }
    for (auto& ch : answer)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return answer == "y" || answer == "yes";
}

}  // namespace rawrite
