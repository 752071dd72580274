// The help file at full size: 10,000 topics (about 5 MB) in both forms,
// written once per run into a temporary directory. Benchmarks the building
// of the topic index, the showing of a topic near the end, and the reading
// of the whole text; first prints the figures the help code is held to:
// index memory per topic beyond its names, bytes read to show one topic
// against that topic's size, and the compressed-to-plain reading time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "helpc/help_encoder.h"
#include "helpc/help_source.h"
#include "kitfiles/help_index.h"
#include "kitfiles/help_reader.h"

// Every heap byte the program holds, counted; the benchmark's own allocator.
// (The compiler cannot see that these new and delete belong together.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Holds the bytes asked for and not yet freed. It is atomic because new and delete may run on
// several threads.
std::atomic<long long> liveBytes{0};
}  // namespace

// The header takes sizeof(std::max_align_t) bytes, more than the size needs, so that the pointer
// handed out keeps malloc's alignment. Where that is 32, a request for 100 bytes takes 132, stores
// 100 at the front and returns the address 32 bytes in.
void* operator new(std::size_t size) {
    // A header in front keeps the size for the matching delete.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    // Counts the size asked for without the header, so the figures show what the program requested
    // and not what the counting adds.
    liveBytes += static_cast<long long>(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
// Steps back by the same header length to find the stored size and the address malloc gave. Both
// functions must agree on that length.
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    liveBytes -= static_cast<long long>(*block);
    std::free(block);
}
// The sized and array forms all go through the one counting pair, so each block is added and
// subtracted once. The size passed in is not needed, as the header has it.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int topicCount = 10000;
const std::string appName = "Tolvane Disk Utility";

std::string topicName(int i) { return "Topic number " + std::to_string(i); }

// One topic: name, both header lines, title, and text lines with links,
// about 500 bytes.
std::string topicText(int i) {
    std::string t = "<" + topicName(i) + ">\n";
    // The first topic gets no previous link and the last no next link, so no header names a topic
    // that is not in the text.
    if (i > 0) t += "[<<]<" + topicName(i - 1) + ">\n";
    if (i + 1 < topicCount) t += "[>>]<" + topicName(i + 1) + ">\n";
    t += "The title of topic " + std::to_string(i) + "\n";
    t += "This topic explains one step of preparing the floppies\n";
    t += "that install Tolvane Linux. Before it comes the topic\n";
    // Topic 0 has nothing before it, so max makes it link to itself; topic 5 links to topic 4.
    t += "[.." + topicName(std::max(i - 1, 0)) + "]<" + topicName(std::max(i - 1, 0)) + ">, and for the term\n";
    t += "used here see the [**image index]<" + topicName(0) + "> definition.\n";
    t += "Write-protect the disks once they are made, label them\n";
    t += "and keep them with the CD-ROM for the day they are needed.\n";
    t += "\n";
    return t;
}

// Makes the plain and the compressed help file from the same generated text, in two subfolders of
// one temporary directory, and removes them when destroyed.
class HelpFiles {
public:
    HelpFiles() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and it then holds the directory's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-help-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        std::string plain = "; generated help text for the benchmark\n";
        for (int i = 0; i < topicCount; ++i) plain += topicText(i);
        plain += "<end>\n";
        plainSize_ = plain.size();
        // The generated text has to pass the help compiler's own preparation; a refusal ends the
        // program here, before anything is measured.
        const helpc::HelpText help = helpc::prepareHelpSource(plain);
        if (help.error) {
            std::fprintf(stderr, "generated text refused: line %d: %s\n", help.error->line, help.error->message.c_str());
            std::abort();
        }
        std::filesystem::create_directories(dir_ / "plain");
        std::filesystem::create_directories(dir_ / "coded");
        write(dir_ / "plain" / (appName + ".TXT"), plain);
        // The encoder gets the prepared text, while the plain file above gets the text as
        // generated.
        write(dir_ / "coded" / (appName + ".hlp"), helpc::encodeHelpText(help.text));
    }
    ~HelpFiles() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Gives the path without an extension, as the index and the reader are given it; fileSize adds
    // .TXT or .hlp to match the names the constructor wrote.
    std::string base(kitfiles::HelpForm form) const {
        return (dir_ / (form == kitfiles::HelpForm::PlainText ? "plain" : "coded") / appName).string();
    }
    std::uintmax_t fileSize(kitfiles::HelpForm form) const {
        return std::filesystem::file_size(base(form) + (form == kitfiles::HelpForm::PlainText ? ".TXT" : ".hlp"));
    }
    std::size_t plainSize() const { return plainSize_; }

private:
    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
    std::size_t plainSize_ = 0;
};

// The files are made on the first call and shared by everything after it, so only one set is
// written per run.
HelpFiles& files() {
    static HelpFiles f;
    return f;
}

const char* formName(kitfiles::HelpForm form) { return form == kitfiles::HelpForm::PlainText ? "plain" : "compressed"; }

// A topic as the help window shows it: open, move to its title, read its
// lines up to the next topic. Returns the lines read.
int showTopic(const std::string& base, const kitfiles::HelpTopic& topic, kitfiles::HelpReader& reader) {
    // Opens the file again on every call, so the cost of opening is part of what the callers
    // measure.
    reader.open(base);
    reader.moveTo(topic.position);
    char line[kitfiles::helpLineSize];
    // The first line counts whatever it begins with. From the second on, a line starting with '<'
    // is the next topic's name, which ends the loop and is not counted.
    int lines = 0;
    while (reader.nextLine(line) && (lines == 0 || line[0] != '<')) ++lines;
    return lines;
}

// The sum of the line lengths gives the caller a result that depends on every line read.
long readWholeText(const std::string& base) {
    kitfiles::HelpReader reader;
    reader.open(base);
    char line[kitfiles::helpLineSize];
    long bytes = 0;
    while (reader.nextLine(line)) bytes += static_cast<long>(std::char_traits<char>::length(line));
    return bytes;
}

// Heap bytes a name's text takes outside the string itself.
long long nameHeapBytes(const std::string& s) {
    // A short string keeps its text inside itself and counts 0. Where that room is 15 characters,
    // "Topic number 99" fits, but "Topic number 100" has 16 and counts its capacity plus one for
    // the terminator.
    return s.capacity() > std::string().capacity() ? static_cast<long long>(s.capacity() + 1) : 0;
}

void printMemory(kitfiles::HelpForm form) {
    // Drops a tree left by an earlier load before the first count is taken, so its release cannot
    // distort the difference.
    kitfiles::releaseHelpTree();
    kitfiles::HelpIndex index;
    const long long before = liveBytes.load();
    // The path is a temporary that is gone by the end of this statement, so it is not in the count
    // read next. The index is still alive, so what it holds is.
    index.load(files().base(form));
    const long long held = liveBytes.load() - before;
    long long names = 0;
    for (const kitfiles::HelpTopic& t : index.topics())
        names += nameHeapBytes(t.name) + nameHeapBytes(t.prevName) + nameHeapBytes(t.nextName);
    const double perTopic = static_cast<double>(held - names) / static_cast<double>(index.size());
    std::printf("index (%s): %zu topics, %lld heap bytes held, %lld of them name text: "
                "%.1f bytes per topic beyond its names (sizeof(HelpTopic) %zu; target <= 150)\n",
                formName(form), index.size(), held, names, perTopic, sizeof(kitfiles::HelpTopic));
}

void printShowBytes(kitfiles::HelpForm form) {
    kitfiles::HelpIndex index;
    index.load(files().base(form));
    const auto& topics = index.topics();
    // With all 10,000 topics indexed this is 9,990, the topic BM_ShowTopicNearEnd uses. Staying
    // short of the last one also keeps at + 1 valid below.
    const std::size_t at = topics.size() - 10;
    kitfiles::HelpReader reader;
    reader.open(files().base(form));  // the tree is the run's already
    const std::uint64_t openBytes = reader.bytesRead();
    showTopic(files().base(form), topics[at], reader);
    // The topic's size in this file: from its title to the next topic's title.
    const auto size = static_cast<long long>(topics[at + 1].position.offset) - topics[at].position.offset;
    std::printf("show one topic near the end (%s): %llu bytes read (open %llu), topic spans %lld bytes of the file\n",
                formName(form), static_cast<unsigned long long>(reader.bytesRead()),
                static_cast<unsigned long long>(openBytes), size);
}

double bestSeconds(const std::string& base) {
    // Starts above any real time, so the first pass replaces it. The least of 15 passes is kept
    // because other load on the machine only adds time.
    double best = 1e9;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWholeText(base));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void printFigures() {
    using kitfiles::HelpForm;
    // The first use of files() is here, so the help files are written before any figure is taken.
    std::printf("help file: %d topics, plain %ju bytes, compressed %ju bytes\n", topicCount,
                files().fileSize(HelpForm::PlainText), files().fileSize(HelpForm::Compressed));
    printMemory(HelpForm::PlainText);
    printMemory(HelpForm::Compressed);
    printShowBytes(HelpForm::PlainText);
    printShowBytes(HelpForm::Compressed);
    const double plain = bestSeconds(files().base(HelpForm::PlainText));
    const double coded = bestSeconds(files().base(HelpForm::Compressed));
    std::printf("whole text read: plain %.2f ms, compressed %.2f ms, ratio %.2f (target <= 3)\n", plain * 1e3,
                coded * 1e3, coded / plain);
    // Sends the figures out before the benchmarks start, also when the output is buffered for a
    // pipe or file.
    std::fflush(stdout);
}

void BM_LoadIndex(benchmark::State& state) {
    const auto form = static_cast<kitfiles::HelpForm>(state.range(0));
    const std::string base = files().base(form);
    kitfiles::HelpIndex index;
    // The same index is loaded again each time, and releaseHelpTree is not called between the
    // loads.
    for (auto _ : state) {
        index.load(base);
        benchmark::DoNotOptimize(index.size());
    }
    state.SetLabel(formName(form));
    // Both forms count the plain size, so their rates are bytes of help text per second and can be
    // compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files().plainSize()));
}

void BM_ShowTopicNearEnd(benchmark::State& state) {
    const auto form = static_cast<kitfiles::HelpForm>(state.range(0));
    const std::string base = files().base(form);
    kitfiles::HelpIndex index;
    // Loading and finding stay outside the timed loop, which covers opening, moving and reading.
    index.load(base);
    const kitfiles::HelpTopic* topic = index.find(topicName(topicCount - 10));
    // Without the topic there is nothing to time, so the run stops instead of reporting a figure.
    if (!topic) std::abort();
    kitfiles::HelpReader reader;
    for (auto _ : state) benchmark::DoNotOptimize(showTopic(base, *topic, reader));
    state.SetLabel(formName(form));
}

void BM_ReadWholeText(benchmark::State& state) {
    const auto form = static_cast<kitfiles::HelpForm>(state.range(0));
    const std::string base = files().base(form);
    for (auto _ : state) benchmark::DoNotOptimize(readWholeText(base));
    state.SetLabel(formName(form));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files().plainSize()));
}

// Benchmark arguments are integers, so the form travels as a number and each benchmark casts it
// back from range(0).
constexpr auto plainArg = static_cast<long>(kitfiles::HelpForm::PlainText);
constexpr auto codedArg = static_cast<long>(kitfiles::HelpForm::Compressed);
BENCHMARK(BM_LoadIndex)->Arg(plainArg)->Arg(codedArg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTopicNearEnd)->Arg(plainArg)->Arg(codedArg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadWholeText)->Arg(plainArg)->Arg(codedArg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run before the help files are made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Runs whatever benchmark filter is given, and before the benchmarks, so their loads do not
    // come ahead of the memory figures.
    printFigures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
