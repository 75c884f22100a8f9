// Printing through a real print spooler: the real `lp`, the CUPS scheduler,
// its text filter and a cups-pdf queue, all of a scheduler of the test's own
// (support/private_cups.h, tools/cups.sh start DIR). Each printout is
// printed twice, from two directories laid out alike and with the same
// answers: once through the stand-in `lp`, which keeps the bytes the planner
// sent, and once through the real one. Every job must come out as a PDF of
// one page that holds every line the planner sent.
//
// Then, through the queues with a real printer's margins (PDF-Letter and
// PDF-A4, tools/cups.sh), every printout laid out by the planner as a PDF on
// the queue's paper: one sheet per page, every line whole and in order, type
// of 9 points or more, and a PDF that qpdf finds sound, both as the planner
// sent it and as it came out.
//
// Then the paper lp prints on by every route lp takes to its destination
// (the user's media and instance, client.conf, CUPS_SERVER on IPv6 and with a
// version, a queue named beyond ASCII, a class, a raw queue, a service that
// does not answer, a printer with an absurd paper): one table.
//
// Where that scheduler cannot run (not as root, cups-pdf missing) the tests
// are skipped; with VOLDRIN_REQUIRE_CUPS=1 (as CI runs them) they fail instead.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "print/page_layout.h"
#include "storage/control_record.h"
#include "support/planner_files.h"
#include "support/printouts.h"
#include "support/private_cups.h"
#include "support/process.h"
#include "support/text.h"

namespace voldrin::test {
namespace {

namespace fs = std::filesystem;

std::string trim_right(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The private scheduler's cups-pdf queue PDF, the destination its
// environment names (LPDEST), and where it writes its files; a reason in
// `missing` otherwise.
struct PdfQueue {
    std::string name = "PDF";
    std::string lp;   // the real lp
    std::string dir;  // cups-pdf's output directory for the queue
    std::string missing;
};

PdfQueue find_pdf_queue() {
    PdfQueue q;
    if (!have_tools({"lp", "lpstat", "pdfinfo", "pdftotext"}, q.missing)) return q;
    q.missing = private_cups().missing();
    q.lp = trim_right(run_command("command -v lp").output);
    q.dir = private_cups().pdf_dir(q.name);
    return q;
}

std::set<std::string> pdf_files(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        if (entry.path().extension() == ".pdf") names.insert(entry.path().string());
    }
    return names;
}

// cups-pdf names a job's file "<title>-job_<id>.pdf": ordered by job id.
long job_number(const std::string& path) {
    static const std::regex id("job_([0-9]+)");
    std::smatch m;
    return std::regex_search(path, m, id) ? std::stol(m[1]) : 0;
}

// Waits until the queue has no job left to process, then returns the PDF
// files written since `before`, in job order. Only the planner's jobs,
// titled after their printout ("KOVAR_current_situation_illustration-job_<id>
// .pdf"), and jobs read from standard input without a title (the probe's,
// "stdin-job_<id>.pdf"): a program printing to the same queue meanwhile
// under a title of its own is not counted.
std::vector<std::string> finished_jobs(const std::string& queue, const std::string& dir,
                                       const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    const std::string pending = "lpstat -o " + shell_quoted(queue) + " 2>/dev/null";
    while (!run_command(pending).output.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "jobs still queued after 90 s:\n" << run_command(pending).output;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> jobs;
    for (const std::string& name : pdf_files(dir)) {
        const std::string file = fs::path(name).filename().string();
        if (!before.count(name) && (file.starts_with("stdin") || file.starts_with("KOVAR")) &&
            file.find("job_") != std::string::npos) {
            jobs.push_back(name);
        }
    }
    std::sort(jobs.begin(), jobs.end(), [](const std::string& a, const std::string& b) {
        return job_number(a) < job_number(b);
    });
    return jobs;
}

std::vector<std::string> finished_jobs(const PdfQueue& q, const std::set<std::string>& before) {
    return finished_jobs(q.name, q.dir, before);
}

int pages_of(const std::string& pdf) {
    static const std::regex pages("\nPages: +([0-9]+)");
    std::smatch m;
    const std::string info = "\n" + run_command("pdfinfo " + shell_quoted(pdf) + " 2>&1").output;
    return std::regex_search(info, m, pages) ? std::stoi(m[1]) : -1;
}

// The PDF's text, each character in its column: the text filter prints 10
// characters per inch, 7.2 points each, from the page's edge (cups-pdf has no
// margins).
std::string text_of(const std::string& pdf) {
    return printed_alike(
        run_command("pdftotext -fixed 7.2 " + shell_quoted(pdf) + " - 2>&1").output);
}

// Each non-blank line the planner sent appears whole in the PDF's text, in
// order, blanks at the end aside.
void expect_lines_in(const std::string& pdf_text, const std::string& job) {
    std::vector<std::string> text_lines;
    for (const std::string& line : split_lines(pdf_text, "\n"))
        text_lines.push_back(trim_right(line));
    size_t at = 0;
    for (const std::string& sent : split_lines(job, "\r\n")) {
        const std::string line = trim_right(sent);
        if (line.empty()) continue;
        size_t found = at;
        while (found < text_lines.size() && text_lines[found] != line) ++found;
        if (found == text_lines.size()) {
            ADD_FAILURE() << "missing from the PDF, in order: \"" << line << "\"\nPDF text:\n"
                          << pdf_text << "\nprinted text:\n"
                          << job;
            return;
        }
        at = found + 1;
    }
}

// Whether a test that cannot reach a print service fails instead of skipping.
bool cups_required() {
    const char* v = ::getenv("VOLDRIN_REQUIRE_CUPS");
    return v && std::string(v) == "1";
}

TEST(CupsPrintingEndToEnd, EveryPrintoutIsOnePagePerJobWithAllItsLines) {
    const bool required = cups_required();
    const PdfQueue q = find_pdf_queue();
    if (!q.missing.empty()) {
        const std::string why = "no CUPS PDF queue to print to: " + q.missing;
        if (required) FAIL() << why;
        GTEST_SKIP() << why;
    }

    const PrivateCupsEnvironment environment(private_cups());

    // Whether pdftotext can read what the queue makes of plain text at all,
    // before any printout: it cannot unless the queue converts its PDF to
    // PostScript with cairo (tools/cups.sh tells why).
    {
        const std::set<std::string> before = pdf_files(q.dir);
        const Command sent = run_command("printf 'VOLDRIN PRINTING PROBE\\r\\n' | lp -d " +
                                         shell_quoted(q.name) + " >/dev/null 2>&1");
        ASSERT_EQ(sent.status, 0) << "lp could not send a job to " << q.name;
        const std::vector<std::string> probe = finished_jobs(q, before);
        ASSERT_EQ(probe.size(), 1u) << "no PDF of the probe job in " << q.dir;
        const std::string text = text_of(probe[0]);
        for (const std::string& file : probe) fs::remove(file);
        if (text.find("VOLDRIN PRINTING PROBE") == std::string::npos) {
            const std::string why = "pdftotext cannot read the text of " + q.name + "'s PDFs (\"" +
                                    trim_right(text) +
                                    "\"); the queue option "
                                    "pdftops-renderer-default=pdftocairo mends that";
            if (required) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    for (const Printout& p : printouts()) {
        SCOPED_TRACE(p.name);
        RunOptions options;
        options.input = script(p.answers);
        options.timeout_seconds = 60;

        TempDir captured;
        p.lay_out(captured);
        const RunResult fake = run_in(captured, p.program, options);
        ASSERT_FALSE(fake.timed_out) << fake.output;
        const std::vector<std::string> sent = lp_jobs(captured);
        ASSERT_EQ(sent.size(), p.jobs) << fake.output;

        TempDir printed;
        p.lay_out(printed);
        options.lp_program = q.lp;
        const std::set<std::string> before = pdf_files(q.dir);
        const RunResult real = run_in(printed, p.program, options);
        ASSERT_FALSE(real.timed_out) << real.output;
        EXPECT_EQ(real.exit_status, fake.exit_status) << real.output;
        const std::vector<std::string> pdfs = finished_jobs(q, before);
        EXPECT_EQ(pdfs.size(), sent.size());
        for (size_t i = 0; i < std::min(pdfs.size(), sent.size()); ++i) {
            SCOPED_TRACE("job " + std::to_string(i + 1) + ": " + pdfs[i]);
            EXPECT_EQ(pages_of(pdfs[i]), 1)
                << "the text filter prints 6 lines per inch: A4 holds the longest printouts "
                   "(70 lines), US Letter (66 lines) does not";
            expect_lines_in(text_of(pdfs[i]), sent[i]);
        }
        for (const std::string& file : pdfs) fs::remove(file);
    }
}

// A stand-in on a loopback port, serving each connection on a thread of its
// own until it goes: passed on to the private scheduler's socket (a print
// service on a network address), kept (a socket printer: what each
// connection sent), or read and never answered (a print service that does
// not answer in time).
class LoopbackService {
  public:
    enum class Kind { forward, keep, hold };

    LoopbackService(Kind kind, int family, std::string socket_path = {})
        : kind_(kind), socket_path_(std::move(socket_path)) {
        listener_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) return;
        sockaddr_storage address{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            size = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof *a;
        }
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ::close(listener_);
            listener_ = -1;
            return;
        }
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        accepting_ = std::thread([this] { accept_loop(); });
    }
    ~LoopbackService() {
        stop_ = true;
        if (accepting_.joinable()) accepting_.join();
        for (std::thread& t : connections_) t.join();
        if (listener_ >= 0) ::close(listener_);
    }
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    bool ok() const { return listener_ >= 0; }
    int port() const { return port_; }
    // What the connections that have ended sent, one after the other.
    std::string kept() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }
    // Waits until `count` connections have ended (a socket printer's job).
    bool wait_for_ended(int count, std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (ended_ < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

  private:
    void accept_loop() {
        while (!stop_) {
            pollfd in{listener_, POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            connections_.emplace_back([this, client] { serve(client); });
        }
    }
    void serve(int client) {
        int upstream = -1;
        if (kind_ == Kind::forward) {
            upstream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socket_path_.c_str(), sizeof address.sun_path - 1);
            if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(upstream);
                ::close(client);
                return;
            }
        }
        std::string received;
        char buffer[65536];
        bool open = true;
        while (open && !stop_) {
            pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            if (::poll(fds, upstream >= 0 ? 2 : 1, 50) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (i == 1 && upstream < 0) break;
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                if (kind_ == Kind::keep) received.append(buffer, static_cast<size_t>(n));
                if (kind_ == Kind::forward) {
                    const int to = i == 0 ? upstream : client;
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
                        if (w <= 0) {
                            open = false;
                            break;
                        }
                        done += w;
                    }
                }
            }
        }
        if (upstream >= 0) ::close(upstream);
        ::close(client);
        const std::lock_guard<std::mutex> lock(mutex_);
        kept_ += received;
        ++ended_;
    }

    Kind kind_;
    std::string socket_path_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> ended_{0};
    std::thread accepting_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::string kept_;
};

std::string environment_value(const PrivateCups& cups, const std::string& name) {
    for (const auto& [key, value] : cups.environment()) {
        if (key == name) return value;
    }
    return {};
}

// The page of the PDF as pdfinfo gives it: "612 x 792".
std::string page_size_of(const std::string& pdf) {
    static const std::regex size("Page size: +([0-9.]+ x [0-9.]+) pts");
    std::smatch m;
    const std::string info = run_command("pdfinfo " + shell_quoted(pdf) + " 2>&1").output;
    return std::regex_search(info, m, size) ? m[1].str() : info;
}

std::string points(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// The paper lp prints on, by every route lp takes to its destination: the
// planner lays each printout out on that paper (the PDF it hands to lp has
// the paper's size, type sized for its printable area, every line whole),
// or, where the destination takes no PDF, sends the plain text job byte for
// byte; a service that does not say in time, or says something absurd,
// gives the locale's paper (here PAPERSIZE=legal, half-inch margins).
TEST(CupsPrintingEndToEnd, PaperLpPrintsOnByEveryRoute) {
    std::string missing;
    if (!have_tools({"lp", "lpadmin", "lpstat", "pdfinfo", "pdftotext"}, missing)) {
        if (cups_required()) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    if (!private_cups().missing().empty()) {
        if (cups_required()) FAIL() << private_cups().missing();
        GTEST_SKIP() << private_cups().missing();
    }
    const PrivateCupsEnvironment environment(private_cups());
    const std::string socket_path = environment_value(private_cups(), "CUPS_SERVER");
    const std::string server_root = environment_value(private_cups(), "CUPS_SERVERROOT");
    const std::string letter_ppd =
        fs::path(server_root).parent_path().string() + "/cache/PDF-Letter.ppd";
    const std::string lp = trim_right(run_command("command -v lp").output);
    auto admin = [&](const std::string& arguments) {
        const Command c = run_command("lpadmin " + arguments + " 2>&1");
        EXPECT_EQ(c.status, 0) << arguments << ": " << c.output;
    };

    // The stand-ins: the scheduler on IPv6 and IPv4 loopback ports, a socket
    // printer behind a raw queue, a service that never answers.
    const LoopbackService ipv6(LoopbackService::Kind::forward, AF_INET6, socket_path);
    const LoopbackService ipv4(LoopbackService::Kind::forward, AF_INET, socket_path);
    const LoopbackService socket_printer(LoopbackService::Kind::keep, AF_INET);
    const LoopbackService silent(LoopbackService::Kind::hold, AF_INET);
    ASSERT_TRUE(ipv4.ok() && socket_printer.ok() && silent.ok());

    // The queues the routes need beyond the scheduler's own.
    admin("-p OFFICE-CLASS-A4 -E -v cups-pdf:/PDF-A4 -P " +
          shell_quoted(fs::path(letter_ppd).parent_path().string() + "/PDF-A4.ppd"));
    admin("-p OFFICE-CLASS-A4 -c OFFICE");
    run_command("cupsenable OFFICE 2>&1; cupsaccept OFFICE 2>&1");
    admin(std::string("-p 'B\xC3\xBCro' -E -v cups-pdf:/PDF-Letter -P ") +
          shell_quoted(letter_ppd));
    admin("-p RAW -E -v socket://127.0.0.1:" + std::to_string(socket_printer.port()));
    // A printer whose default paper is 1 x 1 hundredths of a millimetre.
    TempDir tiny;
    {
        std::string ppd;
        std::ifstream in(letter_ppd, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        ASSERT_FALSE(original.empty()) << letter_ppd;
        for (const std::string& line : split_lines(original, "\n")) {
            std::string out = line;
            for (const char* key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"}) {
                if (line.starts_with(std::string("*Default") + key + ": ")) {
                    out = std::string("*Default") + key + ": Tiny";
                }
            }
            if (line.starts_with("*PageSize Letter/")) {
                ppd += "*PageSize Tiny/Tiny: \"<</PageSize[0.03 0.03]>>setpagedevice\"\n";
            } else if (line.starts_with("*PageRegion Letter/")) {
                ppd += "*PageRegion Tiny/Tiny: \"<</PageSize[0.03 0.03]>>setpagedevice\"\n";
            } else if (line.starts_with("*ImageableArea Letter/")) {
                ppd += "*ImageableArea Tiny/Tiny: \"0 0 0.03 0.03\"\n";
            } else if (line.starts_with("*PaperDimension Letter/")) {
                ppd += "*PaperDimension Tiny/Tiny: \"0.03 0.03\"\n";
            }
            ppd += out + "\n";
        }
        tiny.write("tiny.ppd", ppd);
        admin("-p TINY -E -v cups-pdf:/PDF-Letter -P " + shell_quoted(tiny.file("tiny.ppd")));
    }

    // Letter and A4 with 1/4" left and right, 1/2" top and bottom; Legal
    // with 1/6" all round (the generic printer's); the locale's Legal.
    const Paper letter = *paper_of_media(21590, 27940, 635, 635, 1270, 1270);
    const Paper a4 = *paper_of_media(20990, 29704, 635, 635, 1270, 1270);
    const Paper legal = *paper_of_media(21590, 35560, 423, 423, 423, 423);
    const Paper locale_legal = *paper_named("legal");
    struct Route {
        std::string name;
        std::vector<std::pair<std::string, std::string>> environment;  // "" value: unset
        std::string lpoptions;       // the user's ~/.cups/lpoptions
        std::string client_conf;     // the user's ~/.cups/client.conf
        bool real_lp;                // else the stand-in lp keeps the job
        std::optional<Paper> paper;  // none: the plain text job
        bool to_socket_printer = false;
    };
    const std::vector<Route> routes = {
        {"the user's media for the queue (lpoptions -p PDF-Letter -o media=A4)",
         {{"LPDEST", "PDF-Letter"}},
         "Dest PDF-Letter media=A4\n",
         "",
         true,
         a4},
        {"the user's default instance and its media",
         {{"LPDEST", ""}, {"PRINTER", ""}},
         "Dest PDF-Letter/legal media=Legal\nDefault PDF-Letter/legal\n",
         "",
         true,
         legal},
        {"the print service named in the user's client.conf",
         {{"CUPS_SERVER", ""}, {"LPDEST", "PDF-Letter"}},
         "",
         "ServerName " + socket_path + "\n",
         true,
         letter},
        {"CUPS_SERVER on IPv6, [::1]:PORT",
         {{"CUPS_SERVER", "[::1]:" + std::to_string(ipv6.port())}, {"LPDEST", "PDF-Letter"}},
         "",
         "",
         true,
         letter},
        {"CUPS_SERVER with a version, 127.0.0.1:PORT/version=1.1",
         {{"CUPS_SERVER", "127.0.0.1:" + std::to_string(ipv4.port()) + "/version=1.1"},
          {"LPDEST", "PDF-A4"}},
         "",
         "",
         true,
         a4},
        {"a queue named beyond ASCII", {{"LPDEST", "B\xC3\xBCro"}}, "", "", true, letter},
        {"a class: its printer's paper", {{"LPDEST", "OFFICE"}}, "", "", true, a4},
        {"a raw queue to a socket printer", {{"LPDEST", "RAW"}}, "", "", true, std::nullopt, true},
        {"a print service that does not answer within 2 s",
         {{"CUPS_SERVER", "127.0.0.1:" + std::to_string(silent.port())}},
         "",
         "",
         false,
         locale_legal},
        {"a printer whose paper is 1 x 1 hundredths of a millimetre",
         {{"LPDEST", "TINY"}},
         "",
         "",
         true,
         locale_legal},
    };

    // The longest printout: 70 lines.
    const Printout longest = printouts()[3];
    RunOptions text_options;
    text_options.input = script(longest.answers);
    TempDir as_text;
    longest.lay_out(as_text);
    ASSERT_FALSE(run_in(as_text, longest.program, text_options).timed_out);
    const std::vector<std::string> text = lp_jobs(as_text);
    ASSERT_EQ(text.size(), 1u);

    const EnvSetting pdf_format("VOLDRIN_PRINT_FORMAT", "pdf");
    const EnvSetting papersize("PAPERSIZE", "legal");
    int socket_jobs = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        if (route.name.find("IPv6") != std::string::npos && !ipv6.ok()) continue;
        TempDir home;
        ::mkdir(home.file(".cups").c_str(), 0700);
        if (!route.lpoptions.empty()) home.write(".cups/lpoptions", route.lpoptions);
        if (!route.client_conf.empty()) home.write(".cups/client.conf", route.client_conf);
        const EnvSetting home_setting("HOME", home.path().c_str());
        std::vector<std::unique_ptr<EnvSetting>> settings;
        for (const auto& [name, value] : route.environment) {
            settings.push_back(std::make_unique<EnvSetting>(
                name.c_str(), value.empty() ? nullptr : value.c_str()));
        }
        TempDir dir;
        longest.lay_out(dir);
        // The real lp, behind a stand-in that keeps a copy of the job.
        dir.write("lp", "#!/bin/sh\ntee '" + dir.file("sent") + "' | exec " + shell_quoted(lp) +
                            " \"$@\"\n");
        ::chmod(dir.file("lp").c_str(), 0755);
        RunOptions options;
        options.input = script(longest.answers);
        options.timeout_seconds = 60;
        if (route.real_lp) options.lp_program = dir.file("lp");
        const RunResult r = run_in(dir, longest.program, options);
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_FALSE(contains(r.output, "Device")) << r.output;
        const std::string sent =
            route.real_lp ? dir.read("sent") : (lp_jobs(dir).empty() ? "" : lp_jobs(dir)[0]);
        if (route.to_socket_printer) {
            ++socket_jobs;
            EXPECT_TRUE(sent == text[0]) << "not the text job: " << sent.substr(0, 40);
            ASSERT_TRUE(socket_printer.wait_for_ended(socket_jobs, std::chrono::seconds(60)));
            EXPECT_TRUE(socket_printer.kept() == text[0])
                << "the printer got: " << socket_printer.kept().substr(0, 40);
            continue;
        }
        ASSERT_TRUE(route.paper);
        ASSERT_TRUE(sent.starts_with("%PDF-")) << sent.substr(0, 200);
        dir.write("sent.pdf", sent);
        const std::string pdf = dir.file("sent.pdf");
        EXPECT_EQ(page_size_of(pdf),
                  points(route.paper->width) + " x " + points(route.paper->height));
        EXPECT_NEAR(smallest_type(pdf), layout_on(*route.paper).font_size, 0.15);
        expect_pdf_has_lines(pdf, text[0]);
    }
}

// Every printout as the planner lays it out, through a queue whose printer
// declares margins: the real `lp`, cupsd, the PostScript step and cups-pdf.
TEST(CupsPrintingEndToEnd, PdfPrintoutsFitOneSheetOfPaperWithMargins) {
    std::string missing;
    if (!have_tools({"lp", "lpstat", "pdfinfo", "pdftotext", "qpdf"}, missing)) {
        if (cups_required()) FAIL() << missing;
        GTEST_SKIP() << missing;
    }
    if (!private_cups().missing().empty()) {
        if (cups_required()) FAIL() << private_cups().missing();
        GTEST_SKIP() << private_cups().missing();
    }
    const PrivateCupsEnvironment environment(private_cups());
    const std::string lp = trim_right(run_command("command -v lp").output);
    const std::vector<Printout> all = printouts();
    for (const char* queue : {"PDF-Letter", "PDF-A4"}) {
        SCOPED_TRACE(queue);
        if (run_command("lpstat -v " + shell_quoted(queue) + " 2>/dev/null")
                .output.find("cups-pdf:") == std::string::npos) {
            FAIL() << "the private scheduler has no queue " << queue;
        }
        const std::string dir = private_cups().pdf_dir(queue);
        const EnvSetting destination("LPDEST", queue);
        for (const Printout& p : all) {
            SCOPED_TRACE(p.name);
            RunOptions options;
            options.input = script(p.answers);
            options.timeout_seconds = 60;

            // The text the planner prints, and the PDF it lays that out as.
            TempDir as_text;
            p.lay_out(as_text);
            ASSERT_FALSE(run_in(as_text, p.program, options).timed_out);
            const std::vector<std::string> text = lp_jobs(as_text);
            ASSERT_EQ(text.size(), p.jobs);
            const EnvSetting pdf_format("VOLDRIN_PRINT_FORMAT", "pdf");
            TempDir as_pdf;
            p.lay_out(as_pdf);
            ASSERT_FALSE(run_in(as_pdf, p.program, options).timed_out);
            const std::vector<std::string> sent = lp_jobs(as_pdf);
            ASSERT_EQ(sent.size(), p.jobs);
            for (size_t i = 0; i < sent.size(); ++i) {
                SCOPED_TRACE("job " + std::to_string(i + 1));
                EXPECT_TRUE(sent[i].starts_with("%PDF-1.4\n"));
                expect_content_is_text(sent[i], text[i]);
                as_pdf.write("sent.pdf", sent[i]);
                expect_qpdf_clean(as_pdf.file("sent.pdf"));
            }

            // Printed.
            TempDir printed;
            p.lay_out(printed);
            options.lp_program = lp;
            const std::set<std::string> before = pdf_files(dir);
            const RunResult real = run_in(printed, p.program, options);
            ASSERT_FALSE(real.timed_out) << real.output;
            const std::vector<std::string> pdfs = finished_jobs(queue, dir, before);
            EXPECT_EQ(pdfs.size(), text.size()) << real.output;
            for (size_t i = 0; i < std::min(pdfs.size(), text.size()); ++i) {
                SCOPED_TRACE("job " + std::to_string(i + 1) + ": " + pdfs[i]);
                EXPECT_EQ(pages_of(pdfs[i]), 1);
                expect_pdf_has_lines(pdfs[i], text[i]);
                EXPECT_GE(smallest_type(pdfs[i]), 9.0);
                expect_qpdf_clean(pdfs[i]);
            }
            for (const std::string& file : pdfs) fs::remove(file);
        }
    }
}

}  // namespace
}  // namespace voldrin::test
