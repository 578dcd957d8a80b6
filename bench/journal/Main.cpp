// What the journal costs a post: posts into a collection of N entries, timed one by one, first
// without a journal (as the store posts), then with the editor's journal attached (each post
// appended and flushed to disk before it returns). Prints median and p99 of both.
//
//   zb_bench_journal [--sizes 100000,1000000] [--posts 2000] [--dir SCRATCH]
// XDG_DATA_HOME must name a scratch folder: the engine keeps its registration record there. The
// journal goes in SCRATCH (default: a folder under the current one, so on the disk the
// collections of a user would be on).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Entries.h"
#include "sides/StoreSide.h"
#include "store/EditorJournal.h"

namespace fs = std::filesystem;

namespace {

struct Figures {
    double median = 0, p99 = 0, max = 0;
};

Figures Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    Figures f;
    f.median = us[us.size() / 2];
    f.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    f.max = us.back();
    return f;
}

std::vector<double> TimePosts(bench::StoreSide& side, bench::EntryGenerator& generator,
                              uint64_t& serial, int posts) {
    const std::string rtf = generator.next().rtf;
    std::vector<bench::Entry> entries;
    for (int i = 0; i < posts; ++i) entries.push_back({generator.freshKey(serial++), rtf, {}});
    std::vector<double> us;
    us.reserve(entries.size());
    for (const bench::Entry& e : entries) {
        const auto start = std::chrono::steady_clock::now();
        side.post(e);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return us;
}

}  // namespace

int main(int argc, char** argv) try {
    std::vector<size_t> sizes{100000, 1000000};
    int posts = 2000;
    fs::path dir = fs::current_path() / "journal-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--sizes") {
            sizes.clear();
            std::istringstream in(value);
            for (std::string s; std::getline(in, s, ',');) sizes.push_back(std::stoul(s));
        } else if (flag == "--posts") {
            posts = std::stoi(value);
        } else if (flag == "--dir") {
            dir = value;
        } else {
            throw std::runtime_error("unknown option " + flag);
        }
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg || !*xdg) throw std::runtime_error("set XDG_DATA_HOME to a scratch folder");
    fs::create_directories(dir);
    std::printf("post of one entry, microseconds (%d posts each)\n", posts);
    std::printf("%10s  %-16s %10s %10s %10s\n", "entries", "", "median", "p99", "max");
    for (const size_t size : sizes) {
        bench::StoreSide side(fs::path(xdg) / "registry");
        side.openEmpty();
        bench::EntryGenerator generator;
        for (size_t n = 0; n < size; ++n) side.post(generator.next());
        uint64_t serial = 0;
        const Figures without = Summarise(TimePosts(side, generator, serial, posts));
        const std::string collection = (dir / "Zemboria.cds").string();
        EditorJournal journal(side.store(), (dir / "state").string());
        const EditorJournal::Outcome attached = journal.Attach(collection);
        if (!attached.failure.empty()) throw std::runtime_error(attached.failure);
        const Figures with = Summarise(TimePosts(side, generator, serial, posts));
        journal.Discard();
        std::printf("%10zu  %-16s %10.1f %10.1f %10.1f\n", size, "without journal", without.median,
                    without.p99, without.max);
        std::printf("%10s  %-16s %10.1f %10.1f %10.1f\n", "", "with journal", with.median, with.p99,
                    with.max);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "zb_bench_journal: " << e.what() << "\n";
    return 1;
}
