// Preloaded by bench/output.sh into the command-line host, so that the same export can be timed
// with its outputs flushed to the disk before they take their place and without: the flush
// calls return at once, having done nothing.

extern "C" int fsync(int) {
    return 0;
}

extern "C" int fdatasync(int) {
    return 0;
}
