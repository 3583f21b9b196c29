/*
 * The smallest remote-management agent: it starts the library, reads port
 * 0's line configuration and total statistics, prints a line of them and
 * stops the library. It uses nothing but dslremotemgmt.h, and builds the way
 * the README shows:
 *
 *     cc agent.c -o agent $(pkg-config --cflags --libs dslremotemgmt)
 *
 * The library's log goes to the file named by the first argument (default
 * agent.log), so that Init never opens the device's log file. Exit status 0
 * when the DSL manager answered and the line is trained, 3 when no DSL
 * manager answers, 1 otherwise.
 */
#include <stdio.h>

#include "dslremotemgmt.h"

int main(int argc, char **argv) {
    const char *log = argc > 1 ? argv[1] : "agent.log";
    static DslTr69ConfigRecord config;
    static DslTr69StatsRecord total;

    g_LoggingFD = fopen(log, "a");
    if (!g_LoggingFD) {
        perror(log);
        return 1;
    }
    if (qelDslRemoteMgmtIf_Init(1) != 0) {
        fprintf(stderr, "agent: no DSL manager answers (see %s)\n", log);
        return 3;
    }
    if (getQelDslRemoteMgmtIfTR69WANDSLConfigPerPort(0, &config) != 0 ||
        getQelDslRemoteMgmtIfTR69WANDSLStatsPerPort(0, &total, DSL_STATS_TYPE_TOTAL) != 0) {
        qelDslRemoteMgmtIf_Exit();
        return 1;
    }
    printf("port 0: %s, %u/%u kbit/s, %u CRC errors downstream\n",
           config.ModulationType[0] ? config.ModulationType : "not trained", (unsigned)config.Value8,
           (unsigned)config.Value12, (unsigned)total.crc_ds);
    qelDslRemoteMgmtIf_Exit();
    return config.ModulationType[0] ? 0 : 1;
}
