// cpp-httplib comes from Debian's archive built without ThreadSanitizer: its first answer sets up the
// library's function-local regular expressions behind a guard that TSan cannot see, so it reports every
// later worker thread that reads them. Our own code is not covered by this.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
