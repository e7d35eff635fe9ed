/*
 * Textures are placed either in a page shared by many small pictures or in a GL texture of their
 * own, and their pixels are sent premultiplied. Place chooses the spot and queues a picture whose
 * version changed; Upload first makes the page textures tall enough, then prepares pixels on
 * several threads and sends them from the calling thread. PageTexture and Get hand out the GL
 * names for drawing. Entries are keyed by the texture's address and hold it weakly, so both
 * placing and Collect check whether the texture behind an entry still lives.
 */
#include "engine/backend/sdl/GlTextureCache.h"

#include "engine/backend/sdl/ReadyPictureCache.h"
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace engine {
namespace {

// Without this border, linear filtering at a picture's edge would blend in texels of its neighbour
// on the page.
constexpr int Frame = 1;                            // texels copied from a packed picture's edge around it
// That is 32768 texels, as many as eight pictures of 64 by 64 hold.
constexpr std::size_t SideBySideFrom = 64 * 64 * 8; // texels worth a second thread when uploading

// Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. Alpha 255
// leaves the colour unchanged and alpha 0 makes it 0.
std::uint8_t Premultiply(std::uint8_t c, unsigned a) {
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// Bytes of an RGBA picture. Negative sides count as 0, since converting them to size_t would give
// a huge number.
std::size_t Needed(const Texture& t) {
    return static_cast<std::size_t>(std::max(t.width, 0)) * static_cast<std::size_t>(std::max(t.height, 0)) *
           4;
}

// Acts on the texture bound at the moment. The minifying filter must be set because GL's default
// one expects mipmaps, and a texture without them would be incomplete.
void SetFiltering(bool smooth) {
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

TextureCache::TextureCache(int pageSide) : _pageSide(std::max(pageSide, 64)) {}

TextureCache::~TextureCache() {
    // Nothing was made on the GL when nothing was uploaded (the CPU half is usable without a context).
    for (auto& [_, e] : _own)
        if (e.id)
            glDeleteTextures(1, &e.id);
    for (Page& page : _pages)
        if (page.id)
            glDeleteTextures(1, &page.id);
    if (_white)
        glDeleteTextures(1, &_white);
}

// ---- placing (no GL) ---------------------------------------------------------------------------------

Vec4 TextureCache::WhiteRect() const {
    // The block's centre, with no extent: every sample there is white.
    const float at = static_cast<float>(WhiteBlock) * 0.5f / static_cast<float>(_pageSide);
    return {at, at, 0, 0};
}

// Both axes are divided by the full page side, although the page's texture may hold fewer rows;
// PageRowScale gives the factor that corrects v. On a page of side 2048, a 32 by 32 picture
// reserved at (100, 0) starts at u = 101 / 2048, just inside its frame.
Vec4 TextureCache::RectOf(const Packed& p) const {
    const float inv = 1.f / static_cast<float>(_pageSide);
    return {static_cast<float>(p.x + Frame) * inv, static_cast<float>(p.y + Frame) * inv,
            static_cast<float>(p.width) * inv, static_cast<float>(p.height) * inv};
}

// Fills pages shelf by shelf: pictures go left to right, and the tallest one sets the shelf's
// height. The place returned is the corner of the frame, not of the picture. Returns false when no
// page has room and MaxPages is reached; Place then falls back to an own texture.
bool TextureCache::Reserve(int width, int height, int& page, int& x, int& y) {
    const int w = width + 2 * Frame, h = height + 2 * Frame;
    // The round one past the last page opens a new page.
    for (std::size_t i = 0; i <= _pages.size(); ++i) {
        if (i == _pages.size()) {
            if (_pages.size() >= static_cast<std::size_t>(MaxPages))
                return false;
            _pages.push_back(Page());
        }
        // Taken after the push_back above, which may move the pages in memory.
        Page& p = _pages[i];
        // With side 256 and shelfX 200, a picture 100 wide needs 102 and moves down a shelf; the
        // rest of the old shelf is given up. The sum shelfY + shelfHeight, from which the
        // texture's height is derived, stays the same through the move.
        if (p.shelfX + w > _pageSide) { // next shelf
            p.shelfX = 0;
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h > _pageSide || w > _pageSide)
            continue;
        page = static_cast<int>(i);
        x = p.shelfX;
        y = p.shelfY;
        p.shelfX += w;
        p.shelfHeight = std::max(p.shelfHeight, h);
        // Counts the pictures living on the page, so that Collect can tell when the last one is
        // gone.
        ++p.live;
        return true;
    }
    return false;
}

// Finds or makes the entry for a picture with its own GL texture and queues it when its version or
// filtering changed.
TextureCache::Placement TextureCache::OwnPlacement(const std::shared_ptr<Texture>& texture) {
    Own& e = _own[texture.get()];
    // The address alone proves nothing, as a new texture may be allocated where a dead one was. A
    // fresh entry passes this test too, because its weak pointer is empty.
    if (e.texture.expired() || e.texture.lock() != texture) {
        if (e.id)
            glDeleteTextures(1, &e.id); // a texture that died left its GL texture to this address
        e = Own();
        e.texture = texture;
    }
    if ((e.version != texture->version || e.smooth != texture->smooth) && !e.queued) {
        // Marks the entry as waiting, so placing it again before the upload doesn't queue it a
        // second time.
        e.queued = true;
        _queue.push_back(texture);
    }
    Placement placement;
    placement.opaque = texture->opaque;
    return placement;
}

TextureCache::Placement TextureCache::Place(const std::shared_ptr<Texture>& texture) {
    Placement white;
    white.page = 0;
    white.rect = WhiteRect();
    white.opaque = true;
    // Nothing to show means plain white. Page 0 must exist for that, since its white block is what
    // gets sampled.
    if (!texture || texture->width <= 0 || texture->height <= 0) {
        if (_pages.empty())
            _pages.push_back(Page());
        return white;
    }
    const Texture& t = *texture;
    auto it = _packed.find(&t);
    if (it != _packed.end() && (it->second.texture.expired() || it->second.width != t.width ||
                                it->second.height != t.height || !t.smooth)) {
        // Gone (a new texture at a recycled address), resized or no longer filtered: its old place is
        // left unused.
        if (it->second.page < static_cast<int>(_pages.size()) && _pages[it->second.page].live > 0)
            --_pages[it->second.page].live;
        _packed.erase(it);
        it = _packed.end();
    }
    if (it == _packed.end()) {
        // A page is filtered smoothly as a whole, so pictures with nearest filtering can't share
        // one, and big ones would use up its space.
        if (!t.smooth || t.width > PackedSideMax || t.height > PackedSideMax)
            return OwnPlacement(texture);
        Packed p;
        if (!Reserve(t.width, t.height, p.page, p.x, p.y))
            return OwnPlacement(texture);
        p.texture = texture;
        p.width = t.width;
        p.height = t.height;
        it = _packed.emplace(&t, p).first;
    }
    Packed& p = it->second;
    // Changed pixels of the same size go back into the same place, so the rectangle stays valid.
    if (p.version != t.version && !p.queued) {
        p.queued = true;
        _queue.push_back(texture);
    }
    Placement placement;
    placement.page = p.page;
    placement.rect = RectOf(p);
    placement.opaque = t.opaque;
    return placement;
}

// ---- GL ----------------------------------------------------------------------------------------------

void TextureCache::SetReadyFolder(const std::filesystem::path& folder) {
    _ready = folder.empty() ? nullptr : std::make_unique<ReadyPictureCache>(folder);
}

// The frame width is passed along because a packed picture is stored with its border and an own
// one without. False means the pixels must come from Prepare.
bool TextureCache::LoadReady(Job& job) const {
    const Texture& t = *job.texture;
    return _ready && ReadyPictureCache::Eligible(t) && _ready->Load(t, job.packed ? Frame : 0, job.ready);
}

// Runs on the helper threads of Upload as well, so it must stay free of GL calls.
void TextureCache::Prepare(Job& job) const {
    const Texture& t = *job.texture;
    const int frame = job.packed ? Frame : 0;
    const bool cacheable = _ready && ReadyPictureCache::Eligible(t);
    Decode(job);
    if (!cacheable || t.SourceFile().empty())
        return; // not from a file, or from one that cannot be read
    // Decode leaves job.pixels empty when the texture's own pixels can be sent unchanged, and then
    // those are what gets stored.
    const std::vector<std::uint8_t>& ready = job.pixels.empty() ? t.Pixels() : job.pixels;
    _ready->Store(t, frame, ready.data(), ready.size());
}

// Fills job.pixels with the premultiplied picture and, for a packed one, its border. A packed 30
// by 20 picture takes 32 * 22 * 4 = 2816 bytes.
void TextureCache::Decode(Job& job) {
    const Texture& t = *job.texture;
    const std::vector<std::uint8_t>& src = t.Pixels(); // decodes a picture from a file
    const bool valid = src.size() >= Needed(t);
    // A packed picture goes on even when opaque, because it needs the border around it.
    if (valid && t.opaque && !job.packed)
        return; // premultiplied already (alpha 1): sent straight from the picture's pixels
    const int frame = job.packed ? Frame : 0;
    const std::size_t w = static_cast<std::size_t>(t.width + 2 * frame);
    const std::size_t h = static_cast<std::size_t>(t.height + 2 * frame);
    job.pixels.resize(w * h * 4);
    std::uint8_t* dst = job.pixels.data();
    // The picture (premultiplied) at (frame, frame); a picture without enough pixels is plain white.
    for (int y = 0; y < t.height; ++y) {
        // The first row starts one texel in and one down when framed: (1 * 32 + 1) * 4 = 132 bytes
        // into a buffer 32 wide.
        std::uint8_t* row =
            dst + ((static_cast<std::size_t>(y + frame)) * w + static_cast<std::size_t>(frame)) * 4;
        if (!valid) {
            std::memset(row, 255, static_cast<std::size_t>(t.width) * 4);
            continue;
        }
        const std::uint8_t* in =
            src.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) * 4;
        for (int x = 0; x < t.width; ++x, in += 4, row += 4) {
            const unsigned a = in[3];
            row[0] = Premultiply(in[0], a);
            row[1] = Premultiply(in[1], a);
            row[2] = Premultiply(in[2], a);
            row[3] = static_cast<std::uint8_t>(a);
        }
    }
    if (!frame)
        return;
    // The frame repeats the edge texels (corners included), as clamping at the edge would.
    const std::size_t stride = w * 4;
    // The side columns come first and skip the outer rows. The two copies after the loop duplicate
    // whole rows, side texels included, and so fill the corners; in the other order the corners
    // would hold garbage.
    for (std::size_t y = 1; y + 1 < h; ++y) {
        std::uint8_t* row = dst + y * stride;
        std::memcpy(row, row + 4, 4);
        std::memcpy(row + stride - 4, row + stride - 8, 4);
    }
    std::memcpy(dst, dst + stride, stride);
    std::memcpy(dst + (h - 1) * stride, dst + (h - 2) * stride, stride);
}

// A stored picture wins, then the converted pixels, then the texture's own, which are used when
// Decode had nothing to convert.
const std::uint8_t* TextureCache::Job::Data() const {
    if (!ready.Empty())
        return ready.Data();
    return pixels.empty() ? texture->Pixels().data() : pixels.data();
}

// Needs the GL context, and for a packed job a page texture tall enough for its place; Upload sees
// to that beforehand. Recording the version here stops Place and OwnPlacement from queueing the
// picture again until it changes.
void TextureCache::Send(Job& job) {
    const Texture& t = *job.texture;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (job.packed) {
        Packed& p = *job.packed;
        glBindTexture(GL_TEXTURE_2D, _pages[static_cast<std::size_t>(p.page)].id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width + 2 * Frame, p.height + 2 * Frame, GL_RGBA,
                        GL_UNSIGNED_BYTE, job.Data());
        p.version = t.version;
        p.queued = false;
    } else {
        Own& e = *job.own;
        if (!e.id)
            glGenTextures(1, &e.id);
        glBindTexture(GL_TEXTURE_2D, e.id);
        // Specifies the storage anew with each upload, so a picture that changed size needs no
        // special case.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, job.Data());
        SetFiltering(t.smooth);
        e.version = t.version;
        e.smooth = t.smooth;
        e.queued = false;
    }
    ++_uploads;
}

// Height for a page texture, doubling from a quarter of the side (at most 256) and never above the
// side. With side 2048, 100 rows need 256, 300 need 512 and 1100 need 2048, so a page that fills
// gradually is copied just a few times.
int TextureCache::RowsToHold(int needed, int side) {
    int rows = std::max(std::min(side / 4, 256), 1);
    while (rows < needed && rows < side)
        rows *= 2;
    return std::min(rows, side);
}

// Copies into the texture currently bound to GL_TEXTURE_2D, so the caller binds the new one first.
// It goes through a temporary read framebuffer, since OpenGL 3.3 has no direct copy between
// textures, and puts the previous read binding back.
void TextureCache::CopyTopRows(unsigned from, int width, int rows) {
    GLint readBefore = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, rows);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
    glDeleteFramebuffers(1, &framebuffer);
}

// True when the page has no texture yet or its shelves have outgrown the rows it was made with.
bool TextureCache::Unmade(const Page& page) const {
    return !page.id || RowsToHold(page.shelfY + page.shelfHeight, _pageSide) > page.rows;
}

void TextureCache::MakePageTexture(Page& page) {
    if (!Unmade(page))
        return;
    const int rows = RowsToHold(page.shelfY + page.shelfHeight, _pageSide);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Left undefined but for the white block and what an older, shorter texture held: only placed
    // pictures (and their frames) are sampled.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _pageSide, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    SetFiltering(true);
    // The older texture's top rows bring the white block along, so it is written just once, with
    // the page's first texture.
    if (page.id) {
        CopyTopRows(page.id, _pageSide, page.rows);
        glDeleteTextures(1, &page.id);
    } else {
        std::vector<std::uint8_t> white(WhiteBlock * WhiteBlock * 4, 255);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WhiteBlock, WhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE,
                        white.data());
    }
    // Replaced last, because the old name and row count are still needed for the copy above.
    page.id = texture;
    page.rows = rows;
}

// Factor from a v relative to the page's side to one relative to the texture's rows. With side
// 2048 and 512 rows it is 4: texel row 256 has v 0.125, which becomes 0.5. The value changes when
// the page grows, so read it after Upload.
float TextureCache::PageRowScale(int page) const {
    if (page < 0 || page >= static_cast<int>(_pages.size()))
        return 1.f;
    const Page& p = _pages[static_cast<std::size_t>(page)];
    return p.id && p.rows > 0 ? static_cast<float>(_pageSide) / static_cast<float>(p.rows) : 1.f;
}

void TextureCache::Upload() {
    // Comes before the queue check, as a page may be wanted for its white block alone, and before
    // Send, which writes into these textures.
    for (Page& page : _pages)
        MakePageTexture(page);
    if (_queue.empty())
        return;
    std::vector<Job> jobs;
    jobs.reserve(_queue.size());
    std::size_t texels = 0;
    for (const auto& weak : _queue) {
        auto texture = weak.lock();
        if (!texture)
            continue;
        Job job;
        // The job points straight into the map's entry; no entry is added or erased before Send
        // has used it. An entry no longer queued, such as one Get has already sent, is passed
        // over.
        if (auto p = _packed.find(texture.get()); p != _packed.end() && p->second.queued)
            job.packed = &p->second;
        else if (auto o = _own.find(texture.get()); o != _own.end() && o->second.queued)
            job.own = &o->second;
        else
            continue;
        // The job owns the texture from here on, so it can't die while a thread reads its pixels.
        job.texture = std::move(texture);
        // A ready picture is only mapped: no thread is worth starting for it.
        if (!LoadReady(job))
            texels += Needed(*job.texture) / 4;
        jobs.push_back(std::move(job));
    }
    _queue.clear();
    // Decoding and premultiplying are the CPU's work: side by side on a few threads when there is enough.
    const std::size_t helpers =
        texels < SideBySideFrom
            ? 0
            : std::min<std::size_t>(
                  {jobs.size() - 1, std::max(1u, std::thread::hardware_concurrency()) - 1, 7});
    // Hands each index to one thread alone, so uneven pictures spread themselves out. Counting
    // past the end is harmless, as the loop then stops.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            if (jobs[i].ready.Empty())
                Prepare(jobs[i]);
    };
    // Eight large pictures on four hardware threads get min(7, 3, 7) = 3 helpers beside the
    // calling thread. With no jobs the texel count is 0 and picks zero helpers, so jobs.size() - 1
    // is never evaluated on an empty list.
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    // The calling thread takes jobs too, and does them all when there are no helpers.
    work();
    for (std::thread& thread : threads)
        thread.join();
    // Sent after the joins and from this thread, because the GL context is current on one thread
    // only.
    for (Job& job : jobs)
        Send(job);
}

// Pages count as well: a page can need making or growing while no picture is queued.
bool TextureCache::HasPending() const {
    return !_queue.empty() ||
           std::any_of(_pages.begin(), _pages.end(), [this](const Page& p) { return Unmade(p); });
}

// A number outside the pages yields the white texture. A page without a tall enough texture
// triggers a full Upload, while one that has it is returned as it stands, so queued pictures need
// Upload beforehand.
unsigned TextureCache::PageTexture(int page) {
    if (page < 0 || page >= static_cast<int>(_pages.size()))
        return White();
    if (Unmade(_pages[static_cast<std::size_t>(page)]))
        Upload();
    return _pages[static_cast<std::size_t>(page)].id;
}

unsigned TextureCache::White() {
    if (!_white) {
        std::uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &_white);
        glBindTexture(GL_TEXTURE_2D, _white);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        SetFiltering(false);
    }
    return _white;
}

// Gives the texture a GL name of its own even if it also sits on a page, for callers that can't
// work with a rectangle of a page.
unsigned TextureCache::Get(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return White();
    OwnPlacement(texture);
    Own& e = _own[texture.get()];
    // Sending clears the queued mark, so the reference left in the queue doesn't make Upload send
    // this entry again.
    if (e.queued) { // not sent yet: now, on its own
        Job job;
        job.texture = texture;
        job.own = &e;
        if (!LoadReady(job))
            Prepare(job);
        Send(job);
    }
    return e.id;
}

// Needs the GL context, since it deletes the textures of pictures that are gone. A dead picture's
// place on a page isn't reused by itself; the space returns when the page's count reaches 0 here.
void TextureCache::Collect() {
    for (auto it = _own.begin(); it != _own.end();) {
        if (it->second.texture.expired()) {
            if (it->second.id)
                glDeleteTextures(1, &it->second.id);
            it = _own.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _packed.begin(); it != _packed.end();) {
        if (it->second.texture.expired()) {
            Page& page = _pages[static_cast<std::size_t>(it->second.page)];
            if (page.live > 0 && --page.live == 0) { // empty: its space is free again
                // The GL texture and its height outlive the reset, so the emptied page needs no
                // new storage and keeps the white block already in it.
                const unsigned id = page.id;
                const int rows = page.rows;
                page = Page();
                page.id = id;
                page.rows = rows;
            }
            it = _packed.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
