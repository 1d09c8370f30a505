// The settings key's costs with three files: the program's usual few values, one
// value of 60 MB (a saved game gone wrong) and 20,000 names (scroller positions
// piling up): opening the key and the reads the program makes at start-up, a read
// of a key already open, and setting one value.
//
// Opening the key with the 60 MB value and the start-up reads: 149 ms when every
// value was decoded as the file was read, 83 ms with a value kept as its place in the
// file held in memory, 19 ms with the file scanned in pieces of 1 MB through one
// reused room and the value read from the file when it is first looked at (the usual
// file 0.07 ms). What is left is the kernel's copy of the file and one scan of it.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/registry_key.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryKey;

enum class Kind { Usual, HugeValue, ManyNames };

// The values the program keeps whatever else the file holds.
std::string UsualText()
{
    std::string text;
    for (const char* name : {"Beep After Move", "Beep On Error", "Can Resign", "Use Book",
             "Think When Idle", "Randomize Moves", "Show Comp. Move", "MP3 Music"})
        text += std::string("number \"Preferences/") + name + "\" = 1\n";
    text += "text \"Time Control/Search Type\" = \"Game\"\nnumber \"Time Control/Minutes\" = 5\n"
            "text \"skin\\\\board\" = \"skin\\\\skin01.dll\"\nnumber \"turned\" = 0\n"
            "bytes \"game1\" = \"1. e4 e5\\r\\n\"\n";
    return text;
}

const fs::path& FileOf(Kind kind)
{
    static const fs::path folder =
        fs::temp_directory_path() / ("pallomar_registry_bench_" + std::to_string(getpid()));
    static const fs::path files[] = {folder / "usual", folder / "huge", folder / "names"};
    const fs::path& file = files[static_cast<int>(kind)];
    if (!fs::exists(file)) {
        fs::create_directories(folder);
        std::string text = UsualText();
        if (kind == Kind::HugeValue)
            text += "bytes \"game2\" = \"" + std::string(60 * 1024 * 1024, 'x') + "\"\n";
        if (kind == Kind::ManyNames) {
            for (int i = 0; i < 20000; ++i)
                text += "number \"LOAD\\\\scroller" + std::to_string(i) + "\" = 3\n";
        }
        std::ofstream(file, std::ios::binary) << text;
    }
    return file;
}

// What start-up asks of the key: about thirty values, some of them missing.
int StartUpReads(RegistryKey& key)
{
    int sum = 0;
    for (int round = 0; round < 3; ++round) {
        for (const char* name : {"Preferences/Beep After Move", "Preferences/Use Book",
                 "Preferences/Think When Idle", "Preferences/MP3 Music", "Time Control/Minutes",
                 "Time Control/Moves", "turned", "LOAD\\scroller3"})
            sum += key.ReadNumber(name, 1);
        sum += static_cast<int>(key.ReadString("skin\\board", "skin\\skin01.dll").size());
        sum += static_cast<int>(key.ReadString("Time Control/Search Type", "Game").size());
    }
    return sum;
}

void OpenAndStartUpReads(benchmark::State& state, Kind kind)
{
    const std::string file = FileOf(kind).string();
    for (auto _ : state) {
        RegistryKey key(file);
        benchmark::DoNotOptimize(StartUpReads(key));
    }
}

void ReadOfAnOpenKey(benchmark::State& state, Kind kind)
{
    RegistryKey key(FileOf(kind).string());
    for (auto _ : state)
        benchmark::DoNotOptimize(key.ReadNumber("Preferences/Use Book", 1));
}

// Each write rewrites the whole file (and flushes it), so the huge file's figure is
// mostly the disk's.
void SetOneValue(benchmark::State& state, Kind kind)
{
    const fs::path copy = fs::path(FileOf(kind)).replace_extension(".copy");
    fs::copy_file(FileOf(kind), copy, fs::copy_options::overwrite_existing);
    RegistryKey key(copy.string());
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(key.WriteNumber("turned", ++n % 2));
    key.Close();
    fs::remove(copy);
}

BENCHMARK_CAPTURE(OpenAndStartUpReads, usual, Kind::Usual)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndStartUpReads, value_of_60_MB, Kind::HugeValue)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenAndStartUpReads, names_20000, Kind::ManyNames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadOfAnOpenKey, value_of_60_MB, Kind::HugeValue)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadOfAnOpenKey, names_20000, Kind::ManyNames)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SetOneValue, usual, Kind::Usual)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetOneValue, names_20000, Kind::ManyNames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetOneValue, value_of_60_MB, Kind::HugeValue)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(FileOf(Kind::Usual).parent_path(), error);
    return 0;
}
