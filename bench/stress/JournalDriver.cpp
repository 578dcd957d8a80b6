// The editor under the journal trial: its real windows and data module, offscreen, on a program
// folder of the trial's. "run" makes random changes through the store (adds, changes, deletes,
// emptyings, and now and then a save) and tells on standard output when each command starts
// ("B ...") and when it has returned ("E"); the trial kills it at a random moment. "check" starts
// the editor as a user would, prints the restored collection ("key<TAB>description" lines) and
// the messages it showed (on standard error), then closes the window, which saves.
//
// usage: zb_journal_driver run FOLDER SEED | check FOLDER
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "OkDialogs.h"
#include "Program.h"
#include "Unit1.h"
#include "db/BuiltInSchema.h"
#include "db/EngineLoader.h"
#include "store/Unit2.h"

namespace {

void Say(const std::string& line) {
    const std::string out = line + "\n";
    // Straight to the pipe: what was said before the kill must reach the trial.
    (void)!::write(1, out.data(), out.size());
}

bool Exists(db::ClientDataSet& cds, const std::string& key) {
    return cds.Active() && cds.RecordCount() > 0 && cds.Locate(db::kKeyField, key, {});
}

void Run(Program& program, uint64_t seed) {
    db::ClientDataSet& cds = program.dmZB->cdsZB;
    std::mt19937_64 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    auto newKey = [&] {
        for (;;) {
            std::string key(1, 'k');
            key += std::to_string(pick(100000));
            if (!Exists(cds, key)) return key;
        }
    };
    for (uint64_t n = 0;; ++n) {
        const int what = pick(100);
        const std::string text = "{\\rtf1 " + std::to_string(seed) + "-" + std::to_string(n) + "}";
        const int64_t count = cds.RecordCount();
        if (what < 45 || count == 0) {
            const std::string key = newKey();
            Say("B A " + key + "\t" + text);
            cds.Append();
            cds.FieldByName(db::kKeyField).SetAsString(key);
            cds.FieldByName(db::kDescriptionField).SetAsString(text);
            cds.Post();
        } else if (what < 75) {
            // A new key is found first: the search for it moves the current record.
            const std::string fresh = pick(3) == 0 ? newKey() : std::string();
            cds.MoveTo(pick(static_cast<int>(count)));
            const std::string old = cds.FieldByName(db::kKeyField).AsString();
            const std::string key = fresh.empty() ? old : fresh;
            Say("B C " + old + "\t" + key + "\t" + text);
            cds.Edit();
            cds.FieldByName(db::kKeyField).SetAsString(key);
            cds.FieldByName(db::kDescriptionField).SetAsString(text);
            cds.Post();
        } else if (what < 92) {
            cds.MoveTo(pick(static_cast<int>(count)));
            Say("B D " + cds.FieldByName(db::kKeyField).AsString());
            cds.Delete();
        } else if (what < 94) {
            Say("B X");
            cds.EmptyDataSet();
        } else {
            Say("B S");
            program.Form1->Uloz1Click();
        }
        Say("E");
    }
}

int Check(Program& program, stress::OkDialogs& dialogs) {
    db::ClientDataSet& cds = program.dmZB->cdsZB;
    if (dialogs.said.contains(QStringLiteral("Vytváram databázu")) && cds.RecordCount() == 0 &&
        std::getenv("ZB_TRIAL_FIRST") == nullptr) {
        std::cerr << "the collection file did not load\n";
        return 3;
    }
    std::string dump;
    for (int64_t i = 0; i < cds.RecordCount(); ++i)
        dump += cds.ValueAt(i, 0) + "\t" + cds.ValueAt(i, 1) + "\n";
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    std::fflush(stdout);
    program.Form1->close();
    return dialogs.said.contains(QStringLiteral("nelze")) ? 4 : 0;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc < 3) {
        std::cerr << "usage: zb_journal_driver run FOLDER SEED | check FOLDER\n";
        return 2;
    }
    const std::string mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]) + u'/';
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The help file is read from the current folder: the program folder has it.
    if (::chdir(db::EngineLoader::ExecutableFolder().c_str()) != 0) return 2;
    QApplication app(argc, argv);
    stress::OkDialogs dialogs(true);
    db::EngineLoader engine((folder + "registry").toStdString(),
                            db::EngineLoader::ExecutableFolder());
    auto program = StartUp(zemboria::ProgramFiles(folder + "zemboria"), dialogs, engine);
    if (mode == "run") {
        Say("R");
        Run(*program, std::stoull(argv[3]));
    }
    return Check(*program, dialogs);
} catch (const std::exception& e) {
    std::cerr << "zb_journal_driver: " << e.what() << "\n";
    return 2;
}
