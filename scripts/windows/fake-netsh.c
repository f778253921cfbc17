/* A stand-in for netsh.exe in the test wine prefix (check-installer.sh): wine's own netsh answers
 * every firewall command with success and keeps nothing, so it can show neither what the installer
 * asks for nor what the installer does when a rule cannot be added.
 *   TALLY_NETSH_LOG          file that gets one line per call: the arguments, blank-separated
 *   TALLY_NETSH_ADD_STATUS   exit status of "add" commands (default 0); others always succeed */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* log = getenv("TALLY_NETSH_LOG");
    const char* add_status = getenv("TALLY_NETSH_ADD_STATUS");
    int is_add = 0;
    FILE* out = log ? fopen(log, "a") : NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "add") == 0) is_add = 1;
        if (out) fprintf(out, "%s%s", i > 1 ? " " : "", argv[i]);
    }
    if (out) {
        fputc('\n', out);
        fclose(out);
    }
    if (is_add && add_status && atoi(add_status) != 0) {
        puts("The requested operation requires elevation (Run as administrator).");
        return atoi(add_status);
    }
    puts("Ok.");
    return 0;
}
