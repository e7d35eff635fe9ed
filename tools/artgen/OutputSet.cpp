/*
 * Writes pictures and sounds as files below one root folder and keeps a tally of the results.
 * WritePng and WriteWav both create the folder through Prepare, write the file, then pass the
 * outcome to Record, which updates the set of written paths and the failure count under the mutex.
 * The file work itself runs outside that lock, so painters on different threads do not wait for
 * each other's disk writes. MatchesManifest compares the finished set with the manifest, so it
 * belongs after the last write.
 */
#include "OutputSet.h"

#include "Canvas.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <system_error>

namespace artgen {

namespace {

// Shifts the bytes out lowest first, so the file is little-endian whatever the host's byte order:
// 300 in two bytes gives 2C 01.
void PutLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Leaves out settings that equal their defaults. The conditions mirror those in IsDefault, so a
// new setting has to be added in both places.
std::string SpriteJson(const SpriteMeta& meta) {
    std::string json = "{\n";
    std::vector<std::string> fields;
    if (meta.pixelsPerUnit != 100.0) {
        fields.push_back("  \"pixelsPerUnit\": " + Number(meta.pixelsPerUnit));
    }
    if (meta.pivot[0] != 0.5 || meta.pivot[1] != 0.5) {
        fields.push_back("  \"pivot\": [" + Number(meta.pivot[0]) + ", " + Number(meta.pivot[1]) + "]");
    }
    if (meta.border != std::array<int, 4>{0, 0, 0, 0}) {
        fields.push_back("  \"border\": [" + std::to_string(meta.border[0]) + ", " +
                         std::to_string(meta.border[1]) + ", " + std::to_string(meta.border[2]) + ", " +
                         std::to_string(meta.border[3]) + "]");
    }
    // Collecting the fields first lets the last one go without a comma, whichever settings are
    // present.
    for (size_t i = 0; i < fields.size(); ++i) {
        json += fields[i] + (i + 1 < fields.size() ? ",\n" : "\n");
    }
    return json + "}\n";
}

} // namespace

bool SpriteMeta::IsDefault() const {
    return pixelsPerUnit == 100.0 && pivot[0] == 0.5 && pivot[1] == 0.5 &&
           border == std::array<int, 4>{0, 0, 0, 0};
}

OutputSet::OutputSet(std::filesystem::path root) : _root(std::move(root)) {}

bool OutputSet::Prepare(const std::filesystem::path& file) {
    std::error_code error;
    // A folder that already exists is not an error, and the error code reports a failure without
    // throwing.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "artgen: cannot create %s: %s\n", file.parent_path().c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

// A failed path stays out of _written, so MatchesManifest also reports it as missing if it is
// listed. Paths carry no extension, so a picture and a sound sharing one path count as written
// twice. A duplicate shows up in FailureCount, not in the writer's return value.
void OutputSet::Record(const std::string& resourcePath, bool ok) {
    std::lock_guard lock(_mutex);
    if (!ok) {
        ++_failures;
        std::fprintf(stderr, "artgen: failed to write %s\n", resourcePath.c_str());
        return;
    }
    if (!_written.insert(resourcePath).second) {
        // Two painters claiming one path would make the output depend on thread timing.
        ++_failures;
        std::fprintf(stderr, "artgen: %s written twice\n", resourcePath.c_str());
    }
}

bool OutputSet::WritePng(const std::string& resourcePath, const Canvas& canvas, const SpriteMeta& meta) {
    std::filesystem::path file = _root / (resourcePath + ".png");
    std::filesystem::path metaFile = _root / (resourcePath + ".sprite.json");
    bool ok = Prepare(file) && canvas.WritePng(file);
    if (ok && meta.IsDefault()) {
        // A picture whose settings went back to the defaults must not keep an old file's settings.
        std::error_code ignored;
        std::filesystem::remove(metaFile, ignored);
    } else if (ok) {
        std::ofstream out(metaFile, std::ios::binary | std::ios::trunc);
        out << SpriteJson(meta);
        ok = static_cast<bool>(out);
    }
    Record(resourcePath, ok);
    return ok;
}

bool OutputSet::WriteWav(const std::string& resourcePath, const std::vector<int16_t>& samples,
                         int sampleRate) {
    std::filesystem::path file = _root / (resourcePath + ".wav");
    bool ok = Prepare(file);
    if (ok) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the format
        // chunk and 8 for the data chunk's header make 36, plus the samples. With 1000 samples
        // dataBytes is 2000 and the field holds 2036.
        PutLe(out, 36 + dataBytes, 4);
        out.write("WAVEfmt ", 8);
        PutLe(out, 16, 4); // format chunk size
        PutLe(out, 1, 2);  // PCM
        PutLe(out, 1, 2);  // mono
        PutLe(out, static_cast<uint32_t>(sampleRate), 4);
        PutLe(out, static_cast<uint32_t>(sampleRate * 2), 4); // bytes per second
        PutLe(out, 2, 2);                                     // block align
        PutLe(out, 16, 2);                                    // bits per sample
        out.write("data", 4);
        PutLe(out, dataBytes, 4);
        for (int16_t s : samples) {
            PutLe(out, static_cast<uint16_t>(s), 2);
        }
        ok = static_cast<bool>(out);
    }
    Record(resourcePath, ok);
    return ok;
}

bool OutputSet::MatchesManifest(const std::filesystem::path& manifest) const {
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read the manifest %s\n", manifest.c_str());
        return false;
    }
    // Entries are table rows whose first cell is a back-quoted resource path.
    static const std::regex row(R"(^\|\s*`([^`]+)`\s*\|)");
    // Being a set, this folds repeated rows into one. Rows whose first cell is not back-quoted,
    // such as a table's heading and separator, do not match and are passed over.
    std::set<std::string> listed;
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row)) {
            listed.insert(m[1].str());
        }
    }
    // Held for both comparisons so that they see the same _written. The mutex is not recursive, so
    // FailureCount, WrittenCount and Written must not be called from here on.
    std::lock_guard lock(_mutex);
    // An empty list fails even when nothing was written, so a manifest whose rows no longer match
    // the pattern cannot pass.
    bool ok = !listed.empty();
    if (listed.empty()) {
        std::fprintf(stderr, "artgen: the manifest %s lists no paths\n", manifest.c_str());
    }
    for (const std::string& path : listed) {
        if (!_written.contains(path)) {
            std::fprintf(stderr, "artgen: %s is in the manifest but was not written\n", path.c_str());
            ok = false;
        }
    }
    for (const std::string& path : _written) {
        if (!listed.contains(path)) {
            std::fprintf(stderr, "artgen: %s was written but is missing from the manifest\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

int OutputSet::FailureCount() const {
    std::lock_guard lock(_mutex);
    return _failures;
}

size_t OutputSet::WrittenCount() const {
    std::lock_guard lock(_mutex);
    return _written.size();
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> OutputSet::Written() const {
    std::lock_guard lock(_mutex);
    return {_written.begin(), _written.end()};
}

} // namespace artgen
