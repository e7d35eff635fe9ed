// Anchors the game library: every component of the Parts registers itself from a static initialiser in
// its own source file, and the executable links the whole archive so none of them is dropped.
namespace tessary_app {
int GameRegistryAnchor = 0;
}
