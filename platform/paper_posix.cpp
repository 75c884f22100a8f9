// The destination's paper, asked of the print service over IPP: a
// Get-Printer-Attributes request for media-col-default and media-default,
// sent as HTTP to the local scheduler. Only what that needs is here: the
// request's encoding, the response's attributes and collections, and a
// chunked or plain HTTP body.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/paper.h"

namespace voldrin {

namespace {

constexpr int kAnswerWithinMs = 2000;

long now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string env(const char* name) {
    const char* value = ::getenv(name);
    return value ? value : "";
}

// A socket connected to the print service, -1 when none answers.
int connect_to_service(std::string& host_header) {
    std::string server = env("CUPS_SERVER");
    std::vector<std::string> sockets;
    std::string host = "localhost";
    std::string port = "631";
    if (!server.empty() && server[0] == '/') {
        sockets.push_back(server);
    } else if (!server.empty()) {
        host = server;
        if (const size_t colon = host.rfind(':');
            colon != std::string::npos && host.find(']') == std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
    } else {
        sockets = {"/run/cups/cups.sock", "/var/run/cups/cups.sock"};
    }
    host_header = "localhost";
    const bool local = server.empty();
    for (const std::string& path : sockets) {
        if (path.size() >= sizeof(sockaddr_un{}.sun_path)) continue;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
    }
    if (local) {
        // The local scheduler without its socket: localhost's port, by
        // number (a name lookup would load the resolver for nothing).
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(631);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        return -1;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        timeval limit{kAnswerWithinMs / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            connected = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    host_header = host;
    return connected;
}

void put_u16(std::string& out, size_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void put_attribute(std::string& out, int tag, std::string_view name, std::string_view value) {
    out += static_cast<char>(tag);
    put_u16(out, name.size());
    out.append(name);
    put_u16(out, value.size());
    out.append(value);
}

std::string ipp_request(int operation, const std::string& printer_uri,
                        const std::vector<std::string>& wanted) {
    std::string out;
    out += '\x02';
    out += '\x00';
    put_u16(out, static_cast<size_t>(operation));
    out.append("\x00\x00\x00\x01", 4);
    out += '\x01';  // operation attributes
    put_attribute(out, 0x47, "attributes-charset", "utf-8");
    put_attribute(out, 0x48, "attributes-natural-language", "en");
    if (!printer_uri.empty()) put_attribute(out, 0x45, "printer-uri", printer_uri);
    for (size_t i = 0; i < wanted.size(); ++i) {
        put_attribute(out, 0x44, i == 0 ? "requested-attributes" : "", wanted[i]);
    }
    out += '\x03';  // end of attributes
    return out;
}

// Sends the request and returns the IPP body of a 200 answer ("" otherwise).
std::string ask(const std::string& resource, const std::string& body) {
    std::string host;
    const int fd = connect_to_service(host);
    if (fd < 0) return {};
    std::string request =
        "POST " + resource + " HTTP/1.1\r\nHost: " + host +
        "\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    const long deadline = now_ms() + kAnswerWithinMs;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return {};
        }
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    for (;;) {
        const long left = deadline - now_ms();
        if (left <= 0) break;
        pollfd in{fd, POLLIN, 0};
        const int ready = ::poll(&in, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[8192];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
        if (answer.size() > (1u << 22)) break;
    }
    ::close(fd);

    const size_t head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos || answer.compare(0, 5, "HTTP/") != 0) return {};
    if (answer.size() < 12) return {};
    if (answer.compare(9, 3, "200") != 0) return {};
    std::string head = answer.substr(0, head_end);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string content = answer.substr(head_end + 4);
    if (head.find("transfer-encoding: chunked") == std::string::npos) return content;
    std::string joined;
    size_t at = 0;
    for (;;) {
        const size_t line_end = content.find("\r\n", at);
        if (line_end == std::string::npos) return {};
        const unsigned long size = std::strtoul(content.c_str() + at, nullptr, 16);
        at = line_end + 2;
        if (size == 0) break;
        if (at + size > content.size()) return {};
        joined.append(content, at, size);
        at += size + 2;
    }
    return joined;
}

// Reads the attributes of an IPP response.
class IppReader {
  public:
    explicit IppReader(const std::string& body) : body_(body) {}

    bool ok() const { return body_.size() >= 8 && status() < 0x0100; }

    struct Attribute {
        int tag = 0;
        std::string name;
        std::string value;
    };

    // The next attribute (or member value); false at the end.
    bool next(Attribute& a) {
        for (;;) {
            if (at_ >= body_.size()) return false;
            const int tag = static_cast<unsigned char>(body_[at_]);
            if (tag == 0x03) return false;
            if (tag < 0x10) {
                ++at_;
                continue;
            }
            if (at_ + 3 > body_.size()) return false;
            const size_t name_length = u16(at_ + 1);
            const size_t value_at = at_ + 3 + name_length;
            if (value_at + 2 > body_.size()) return false;
            const size_t value_length = u16(value_at);
            if (value_at + 2 + value_length > body_.size()) return false;
            a.tag = tag;
            a.name = body_.substr(at_ + 3, name_length);
            a.value = body_.substr(value_at + 2, value_length);
            at_ = value_at + 2 + value_length;
            return true;
        }
    }

  private:
    size_t u16(size_t at) const {
        return static_cast<size_t>(static_cast<unsigned char>(body_[at])) << 8 |
               static_cast<unsigned char>(body_[at + 1]);
    }
    size_t status() const { return u16(2); }

    const std::string& body_;
    size_t at_ = 8;
};

int integer_of(const std::string& value) {
    if (value.size() != 4) return -1;
    unsigned long v = 0;
    for (char c : value) v = v << 8 | static_cast<unsigned char>(c);
    return static_cast<int>(static_cast<long>(v > 0x7FFFFFFFul ? -1 : static_cast<long>(v)));
}

// The destination `lp` takes, as it takes it; "" when none.
std::string destination() {
    std::string name = env("LPDEST");
    if (name.empty()) {
        name = env("PRINTER");
        if (name == "lp") name.clear();  // lp's own name is no destination
    }
    if (name.empty()) {
        // The user's default, then the one made for everybody.
        const std::string home = env("HOME");
        for (const std::string& file : {home.empty() ? std::string() : home + "/.cups/lpoptions",
                                        std::string("/etc/cups/lpoptions")}) {
            if (file.empty()) continue;
            std::ifstream in(file);
            std::string line;
            while (name.empty() && std::getline(in, line)) {
                if (line.compare(0, 8, "Default ") == 0) {
                    name = line.substr(8);
                    const size_t end = name.find_first_of(" \t\r");
                    if (end != std::string::npos) name.resize(end);
                }
            }
            if (!name.empty()) break;
        }
    }
    if (name.empty()) {
        // The print service's default: CUPS-Get-Default.
        const std::string body = ask("/", ipp_request(0x4001, "", {"printer-name"}));
        IppReader reader(body);
        IppReader::Attribute a;
        if (reader.ok()) {
            while (reader.next(a)) {
                if (a.name == "printer-name") {
                    name = a.value;
                    break;
                }
            }
        }
    }
    // An instance ("queue/instance") prints on its queue's paper.
    if (const size_t slash = name.find('/'); slash != std::string::npos) name.resize(slash);
    if (name.find_first_of("@?#% ") != std::string::npos) return {};
    return name;
}

}  // namespace

std::optional<MediaFacts> destination_media() {
    const std::string name = destination();
    if (name.empty()) return std::nullopt;
    const std::string body =
        ask("/printers/" + name, ipp_request(0x000B, "ipp://localhost/printers/" + name,
                                             {"media-col-default", "media-default"}));
    IppReader reader(body);
    if (!reader.ok()) return std::nullopt;
    MediaFacts facts;
    bool found = false;
    IppReader::Attribute a;
    std::string member;
    int depth = 0;
    bool in_media_col = false;
    while (reader.next(a)) {
        if (depth == 0) {
            in_media_col = false;
            if (a.name == "media-default" && (a.tag == 0x44 || a.tag == 0x41)) {
                facts.name = a.value;
                found = true;
            }
            if (a.tag == 0x34) {
                depth = 1;
                in_media_col = a.name == "media-col-default";
            }
            continue;
        }
        if (a.tag == 0x4A) {
            member = a.value;
            continue;
        }
        if (a.tag == 0x34) {
            ++depth;
            continue;
        }
        if (a.tag == 0x37) {
            --depth;
            continue;
        }
        if (!in_media_col || a.tag != 0x21) continue;
        const int v = integer_of(a.value);
        if (v < 0) continue;
        found = true;
        if (depth == 2 && member == "x-dimension") facts.width = v;
        if (depth == 2 && member == "y-dimension") facts.height = v;
        if (depth == 1 && member == "media-left-margin") facts.left = v;
        if (depth == 1 && member == "media-right-margin") facts.right = v;
        if (depth == 1 && member == "media-top-margin") facts.top = v;
        if (depth == 1 && member == "media-bottom-margin") facts.bottom = v;
    }
    if (!found) return std::nullopt;
    return facts;
}

LocalePaper locale_paper() {
    LocalePaper paper;
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        paper.locale = env(name);
        if (!paper.locale.empty()) break;
    }
    std::string file = env("PAPERCONF");
    if (file.empty()) file = "/etc/papersize";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t end = line.find_first_of(" \t\r", start);
        paper.system_paper = line.substr(start, end == std::string::npos ? end : end - start);
        break;
    }
    return paper;
}

}  // namespace voldrin
