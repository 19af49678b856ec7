// A module whose entry points do nothing: its DBSync never takes the session
// rows, which the host must notice.
extern "C" {
__attribute__((visibility("default"))) void DBSync(void *, void *, void *) {}
__attribute__((visibility("default"))) void Ex_F_RConsumoObjetoCusto(void *, bool) {}
__attribute__((visibility("default"))) void LibExit() {}
}
