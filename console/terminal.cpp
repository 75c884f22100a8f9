// The terminal console: the answer line, the "any key" wait and piped
// answers, on every platform alike through the terminal layer
// (platform/terminal.h).
#include "console/terminal.h"

#include "platform/program.h"

namespace voldrin {

namespace {

// Keys typed before the "any key" wait has waited this long are thrown away.
constexpr int kKeyWaitPauseMs = 200;

}  // namespace

std::string printable_bytes(std::string_view bytes) {
    std::string out;
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80) {
            out += "M-";
            c &= 0x7F;
        }
        if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + '@');
        } else if (c == 0x7F) {
            out += "^?";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string printable_echo(std::string_view answer) {
    bool line_end_cr = !answer.empty() && answer.back() == '\r';
    if (line_end_cr) answer.remove_suffix(1);
    std::string out = printable_bytes(answer);
    if (line_end_cr) out += '\r';
    return out;
}

TerminalConsole::TerminalConsole() : facts_(terminal::open()) {
    // The answer is drawn with escape sequences only where the terminal
    // shows it and moves its cursor by them.
    editor_.set_plain(!facts_.output_is_terminal || !facts_.cursor_addressing);
    // Taken at once, so that keys typed ahead are not echoed before their
    // prompt is shown.
    take_terminal();
    // A wait for a printout draws its screen again after Ctrl-Z and fg, as
    // a prompt does.
    terminal::set_redraw_hook(
        [](void* console) { static_cast<TerminalConsole*>(console)->draw_screen_again(); }, this);
}

TerminalConsole::~TerminalConsole() {
    terminal::set_redraw_hook(nullptr, nullptr);
    terminal::write_output(out_, false);
    if (modes_taken_) terminal::restore_modes();
}

void TerminalConsole::flush() {
    take_break_request();
    terminal::write_output(out_, true);
    // Stopped by Ctrl-C: the rest is written after the break report.
    if (!out_.empty()) take_break_request();
}

void TerminalConsole::release_terminal() {
    flush();
    // Where the modes stay for the program started next, they are still
    // put back should its start fail.
    if (terminal::pass_on_keys() && modes_taken_) return;
    if (modes_taken_) terminal::restore_modes();
    modes_taken_ = false;
}

void TerminalConsole::take_terminal() {
    if (modes_taken_ || !(facts_.input_is_terminal || facts_.output_is_terminal)) return;
    terminal::set_modes(terminal::Modes::line);
    modes_taken_ = true;
}

void TerminalConsole::write(std::string_view bytes) {
    take_break_request();
    if (bytes.empty()) return;
    out_.append(bytes);
    if (facts_.output_is_terminal) screen_.append(bytes);
    at_line_start_ = bytes.back() == '\n';
}

void TerminalConsole::clear_screen() {
    take_break_request();
    if (!facts_.output_is_terminal) {
        out_.append("\f");
    } else if (facts_.cursor_addressing) {
        out_.append(kClearSequence);
    } else {
        out_.append(at_line_start_ ? "\n" : "\n\n");
    }
    at_line_start_ = true;
    screen_.clear();
    screen_from_clear_ = true;
}

// Editing shows at once; the answer becomes part of the screen when its
// line ends.
void TerminalConsole::show(std::string_view bytes) {
    if (facts_.output_is_terminal) {
        out_.append(bytes);
        terminal::write_output(out_, false);
        if (editing_) terminal::note_line_end(editor_.move_to_end() + "\r\n");
    } else if (facts_.echo_on_terminal) {
        terminal::write_echo(bytes);
    }
}

// After the program was continued: the screen as it was, with the answer
// as typed so far.
void TerminalConsole::draw_screen_again() {
    if (editing_) {
        terminal::take_resized();
        show(editor_.redraw(terminal::screen_size()));
        return;
    }
    if (!facts_.output_is_terminal) return;
    out_.append(facts_.cursor_addressing ? kClearSequence : "\n");
    out_.append(screen_);
    terminal::write_output(out_, false);
}

std::optional<std::string> TerminalConsole::read_line() {
    flush();
    if (hung_up()) return std::nullopt;
    return facts_.input_is_terminal ? read_terminal_line() : read_script_line();
}

// One byte at a time: never read past the end of the answer line, so that a
// piped script goes on being read by the program started next.
std::optional<std::string> TerminalConsole::read_script_line() {
    std::string line;
    bool ended = false;
    for (;;) {
        take_break_request();
        if (hung_up()) {
            ended = true;
            break;
        }
        if (terminal::take_resumed()) draw_screen_again();
        char c;
        const terminal::Read got = terminal::next_byte(c);
        if (got == terminal::Read::interrupted) continue;
        if (got == terminal::Read::ended) {
            ended = true;
            break;
        }
        if (c == '\n') break;
        line.push_back(c);
    }
    if (ended && (line.empty() || hung_up())) return std::nullopt;
    write(printable_echo(line));
    write("\n");
    return line;
}

std::optional<std::string> TerminalConsole::read_terminal_line() {
    take_terminal();
    editor_.start(screen_, screen_from_clear_, terminal::screen_size());
    editing_ = true;
    for (;;) {
        if (break_requested()) {
            leave_answer();
            take_break_request();
        }
        // The terminal is gone (EIO) or unreadable: end of input, and an
        // unfinished line does not count.
        if (hung_up()) {
            leave_answer();
            return std::nullopt;
        }
        // Continued after Ctrl-Z, or a new size (since the prompt was
        // shown, too): the terminal may have wrapped the rows anew, or cut
        // them; all is drawn again.
        if (terminal::take_resumed()) {
            draw_screen_again();
        } else if (terminal::take_resized() && !editor_.plain()) {
            show(editor_.redraw(terminal::screen_size()));
        }
        // Keys typed at once (a paste) are drawn together.
        if (!terminal::key_waiting()) show(editor_.render());
        EditKey key;
        const terminal::Read got = terminal::next_key(key);
        if (got == terminal::Read::interrupted) continue;
        if (got == terminal::Read::ended) {
            leave_answer();
            return std::nullopt;
        }
        if (editor_.press(key)) break;
    }
    editing_ = false;
    if (!facts_.output_is_terminal && facts_.echo_on_terminal) {
        // The echo of the answer on standard output takes the place of
        // what was shown while it was typed (a tee shows it there).
        terminal::write_echo(editor_.erase());
    } else {
        show(editor_.render());
    }
    terminal::note_line_end("");
    return ended_answer();
}

// The answer is left unfinished (Ctrl-C, end of input): what follows comes
// after it, and a redraw of the screen shows it as typed.
void TerminalConsole::leave_answer() {
    if (!editing_) return;
    editing_ = false;
    show(editor_.leave());
    if (facts_.output_is_terminal) screen_.append(editor_.shown_answer());
}

// The answer line just ended with Return: the screen as a redraw shows it,
// or its echo where output is not a terminal.
std::string TerminalConsole::ended_answer() {
    std::string line = editor_.answer();
    if (facts_.output_is_terminal) {
        screen_.append(editor_.shown_answer());
        screen_.append("\n");
        at_line_start_ = true;
    } else {
        write(printable_echo(line));
        write("\n");
    }
    return line;
}

void TerminalConsole::wait_for_key() {
    flush();
    if (hung_up()) return;
    if (!facts_.input_is_terminal) {
        // A script: the key is the next line (or nothing at end of input).
        for (;;) {
            if (terminal::take_resumed()) draw_screen_again();
            char c;
            const terminal::Read got = terminal::next_byte(c);
            if (got == terminal::Read::key && c != '\n') continue;
            if (got == terminal::Read::interrupted && !hung_up() && !break_requested()) continue;
            break;
        }
        clear_break_request();
        return;
    }

    take_terminal();
    // A short pause, then whatever was typed ahead is thrown away.
    terminal::pause(kKeyWaitPauseMs);
    discard_typed_keys();
    terminal::set_modes(terminal::Modes::key);
    for (;;) {
        if (hung_up() || break_requested()) break;
        if (terminal::take_resumed()) draw_screen_again();
        EditKey key;
        if (terminal::next_key(key) != terminal::Read::interrupted) break;
    }
    // Nothing of the key may reach the program that reads the terminal next.
    discard_typed_keys();
    terminal::set_modes(terminal::Modes::line);
    clear_break_request();
}

}  // namespace voldrin
