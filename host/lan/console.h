// How vantro-lan meets its console: the command line as UTF-8, and the command lines read from standard
// input until it ends or the process is asked to stop. One implementation per system (console_*.cpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantro::lan::console {

std::vector<std::string> arguments_utf8(int argc, char** argv);

// Process-wide settings (memory, signals); called before any thread starts, since threads inherit them.
void preparer_processus();

// Runs `executer` on each line of standard input that is not blank and prints its answer on one line. Returns
// at the end of input or on SIGINT/SIGTERM; where a stop arrives on a thread of its own (Windows console
// events), `arreter` is called there and the process ends.
void lire_commandes(const std::function<std::string(const std::string&)>& executer,
                    const std::function<void()>& arreter);

}  // namespace vantro::lan::console
