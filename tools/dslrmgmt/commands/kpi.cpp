/*
 * Has the library build a port's KPI document, sends it on request, and presents the outcome as
 * JSON or text. run_kpi gathers the result code, the document and any message received into a
 * KpiOutcome, which the status, JSON and text functions then only read. The JSON and text views
 * each parse the document themselves and take their explanations from one shared table. cmd_kpi
 * joins the two halves, with its --send flag held in a global that the option parser fills.
 */
#include "kpi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>

#include "dslremotemgmt.h"
#include "kpi_codes.h"

namespace dslrmgmt {

KpiOutcome run_kpi(Session &s, unsigned port, bool send, bool refreshed) {
    // The update reads the block as it is; a refresh first makes it current.
    if (!refreshed) read_config(s, port);
    KpiOutcome out;
    out.send = send;
    // Taken after the refresh, so that the day slot and the document come from the same current
    // block.
    out.today = s.today_slot(port);
    std::mutex mu;
    std::condition_variable cv;
    linemodel::MessageSink sink;
    // The sink must be open before the update, or the message could be sent with nobody listening.
    // Its callback shares out.delivered with the wait below, so both touch it under mu.
    if (send && s.embedded()) {
        sink.open("KPI", [&](const std::string &m) {
            std::lock_guard<std::mutex> lock(mu);
            out.delivered = m;
            cv.notify_all();
        });
    }
    if (!send) dsl_remote_mgmt_kpi_unregister_handler();
    out.code = dsl_remote_mgmt_kpi_update(static_cast<int32_t>(port), s.area());
    // Copies up to the first zero byte, or the whole buffer when it holds none, so the copy never
    // runs past the end.
    out.document.assign(g_buf, strnlen(g_buf, sizeof g_buf));
    if (send && out.code == 0 && s.embedded()) {
        std::unique_lock<std::mutex> lock(mu);
        // The predicate is checked before sleeping, so a message that arrived during the update is
        // not missed. After 3 seconds without one, delivered stays empty and the outcome still
        // carries code 0.
        cv.wait_for(lock, std::chrono::seconds(3), [&] { return !out.delivered.empty(); });
    }
    // The callback refers to mu, cv and out, which are locals here, so the sink is closed before
    // they go out of scope.
    sink.close();
    return out;
}

namespace {

// What each member of the KPI document holds. The arrays hold one value a
// day, today first.
struct KpiMeaning {
    const char *name;
    const char *meaning;
};
// Looked up by exact member name. A document member without a row here is still shown by kpi_text,
// only without an explanation.
constexpr KpiMeaning kKpiMeanings[] = {
    {"crc_us", "CRC errors upstream (seen by the far end), each day"},
    {"crc_ds", "CRC errors downstream (seen by this modem), each day"},
    {"ses_us", "severely errored seconds upstream, each day"},
    {"ses_ds", "severely errored seconds downstream, each day"},
    {"es_us", "errored seconds upstream, each day"},
    {"es_ds", "errored seconds downstream, each day"},
    {"resync", "retrains, each day"},
    {"datarate_ds_min", "the lowest downstream rate of the day's hours in showtime, kbit/s: the hours the line "
                        "was down do not count, so a day it spent mostly down shows the rate of its hours up"},
    {"datarate_us_min", "the lowest upstream rate of the day's hours in showtime, kbit/s"},
    {"bonding_status", "port 1's trained mode, whatever port the document is for"},
    {"dsl_off", "1 when the device works in ATA mode, its DSL line unused"},
    {"dslam_vendor", "the far end's provider code, from the handshake's vendor ID"},
    {"dslam_version", "the far end's version text"},
    {"ds_margin_offset", "ISP: 0.1 dB on the downstream target noise margin (signed)"},
    {"ds_inp", "ISP: downstream impulse-noise protection asked for, symbols"},
    {"rfi_mode", "ISP: RFI notching, 0 off, 1 on"},
    {"us_noise_bits", "ISP: upstream noise bits"},
    {"ctl_bits", "ISP: control bits (the library always sets 0x3000)"},
    {"err", "0: the document was built whole"},
};

// Returns nullptr for an unknown name; callers must turn that into an empty string before building
// a std::string from it.
const char *kpi_meaning(const char *name) {
    for (const KpiMeaning &m : kKpiMeanings)
        if (std::strcmp(m.name, name) == 0) return m.meaning;
    return nullptr;
}

// A value's own words where it has them: a trained mode by its line, a far
// end that is not there.
std::string kpi_value_words(const char *name, yajl_val v) {
    // A value outside the listed modes, such as 1, gets an empty string, and the callers then add
    // nothing to the member's general meaning.
    if (std::strcmp(name, "bonding_status") == 0 && YAJL_IS_INTEGER(v)) {
        switch (YAJL_GET_INTEGER(v)) {
        case 0: return "port 1 not trained";
        case 2: case 3: case 4: case 5: return "port 1 trained in an ADSL mode";
        case 6: return "port 1 trained in ADSL2+";
        case 7: return "port 1 trained in VDSL2";
        case 8: return "port 1 trained in G.fast";
        default: return "";
        }
    }
    if ((std::strcmp(name, "dslam_vendor") == 0 || std::strcmp(name, "dslam_version") == 0) && YAJL_IS_STRING(v) &&
        std::strcmp(YAJL_GET_STRING(v), "err_too_long") == 0)
        return "here none: the line is not up, so no handshake identified a far end (err_too_long is the "
               "document's word for a decode that gave nothing; nothing is too long)";
    return "";
}

}  // namespace

bool kpi_is_document(yajl_val doc) {
    yajl_val kpi = dsltools::json::member(doc, "kpi");
    // Counting members tells the two apart: a "kpi" map holding only "err" has length 1 and is the
    // fallback, while anything longer is taken as the document.
    return kpi && YAJL_IS_OBJECT(kpi) && kpi->u.object.len > 1;
}

// A document shown without --send was built with the channel closed: that
// it was not sent is what was asked, not a failure.
std::string kpi_status(const KpiOutcome &k) {
    std::string code = "code " + kpi_code_text(k.code) + ": " + kpi_reason(k.code);
    // With the channel closed on purpose, the no-channel code is the good outcome, so it is tested
    // before the code is treated as an error.
    if (!k.send) {
        if (k.code == DSL_REMOTE_MGMT_KPI_ERR_NO_CHANNEL)
            return "built; shown here and not sent (kpi --send sends it to the receiver KPI)";
        return "the build failed and this is the fallback document (" + code + ")";
    }
    if (k.code == 0) return "sent to the receiver KPI";
    return "not delivered (" + code + ")";
}

void kpi_json(dsltools::json::Writer &w, const KpiOutcome &k) {
    w.open_map();
    kpi_members(w, k);
    w.close_map();
}

// Writes into a map that is already open, which lets cmd_kpi put the port envelope in front of the
// same members. When the document does not parse, "document" is null and "meanings" is left out,
// but "text" still carries the raw string.
void kpi_members(dsltools::json::Writer &w, const KpiOutcome &k) {
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    w.key("code").integer(k.code);
    w.key("reason").string(kpi_reason(k.code));
    // Judged by the content, apart from "sent": a run without --send that ends in the no-channel
    // code gives built true and sent false.
    w.key("built").boolean(doc && kpi_is_document(doc.get()));
    w.key("sent").boolean(k.send && k.code == 0);
    w.key("document");
    if (doc)
        w.value(doc.get());
    else
        w.null();
    w.key("text").string(k.document);
    // What each member of the document holds, and a value's own words.
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    if (kpi && YAJL_IS_OBJECT(kpi)) {
        w.key("meanings").open_map();
        for (size_t i = 0; i < kpi->u.object.len; ++i) {
            const char *name = kpi->u.object.keys[i];
            std::string words = kpi_meaning(name) ? kpi_meaning(name) : "";
            const std::string own = kpi_value_words(name, kpi->u.object.values[i]);
            // Joins the general meaning and the value's own words: bonding_status 7 gives "port
            // 1's trained mode, whatever port the document is for; port 1 trained in VDSL2".
            if (!own.empty()) words = words.empty() ? own : words + "; " + own;
            if (!words.empty()) w.key(name).string(words);
        }
        w.close_map();
    }
    if (!k.delivered.empty()) w.key("delivered").string(k.delivered);
}

void kpi_text(std::ostream &out, const KpiOutcome &k) {
    std::string why;
    auto doc = dsltools::json::parse(k.document, &why);
    yajl_val kpi = doc ? dsltools::json::member(doc.get(), "kpi") : nullptr;
    if (kpi && YAJL_IS_OBJECT(kpi)) {
        size_t width = 0;
        for (size_t i = 0; i < kpi->u.object.len; ++i) width = std::max(width, std::strlen(kpi->u.object.keys[i]));
        // Values start in column width + 4: two spaces of indent, the longest name, two spaces of
        // gap. "sv" has two letters, so width spaces after it reach that column.
        out << "  sv" << std::string(width, ' ') << dsltools::json::to_text(dsltools::json::member(doc.get(), "sv"))
            << "\n";
        // Each array holds today first, then one day further back each; the
        // week views number the same days by their slots.
        std::string days, slots;
        for (unsigned back = 0; back < DSL_SHM_HISTORY_DAYS; ++back) {
            // Adding the number of days before subtracting keeps the unsigned value from going
            // below zero. With today in slot 0, one day back gives slot DSL_SHM_HISTORY_DAYS - 1.
            const unsigned slot = (k.today + DSL_SHM_HISTORY_DAYS - back % DSL_SHM_HISTORY_DAYS) % DSL_SHM_HISTORY_DAYS;
            days += (back ? ", " : "") + dslrmgmt::days_back_text(slot, k.today);
            slots += (back ? ", " : "") + std::to_string(slot);
        }
        // "days" is two letters longer than "sv", hence width - 2; the test keeps that unsigned
        // subtraction from wrapping when all names are short.
        out << "  days" << std::string(width > 2 ? width - 2 : 0, ' ') << days << " (weekstats day slots " << slots
            << ")\n";
        for (size_t i = 0; i < kpi->u.object.len; ++i) {
            const char *name = kpi->u.object.keys[i];
            yajl_val v = kpi->u.object.values[i];
            std::string shown;
            if (YAJL_IS_ARRAY(v)) {
                for (size_t j = 0; j < v->u.array.len; ++j)
                    shown += (j ? ", " : "") + dsltools::json::to_text(v->u.array.values[j]);
            } else {
                shown = dsltools::json::to_text(v);
            }
            std::string words = kpi_meaning(name) ? kpi_meaning(name) : "";
            const std::string own = kpi_value_words(name, v);
            if (!own.empty()) words = words.empty() ? own : words + "; " + own;
            out << "  " << name << std::string(width - std::strlen(name) + 2, ' ') << shown
                << (words.empty() ? "" : "  (" + words + ")") << "\n";
        }
    }
    // Printed even when the document did not parse, so the raw text can still be inspected.
    out << "  text (" << k.document.size() << " bytes): " << k.document << "\n";
    if (!k.delivered.empty()) out << "  received by KPI: " << k.delivered << "\n";
}

namespace {

bool g_send = false;  // kpi --send

int cmd_kpi(Session &s, const Args &a) {
    KpiOutcome k = run_kpi(s, a.port, g_send);
    if (a.json) {
        Document w;
        w.open_map();
        write_envelope(w, a);
        kpi_members(w, k);
        w.close_map();
        print_json(w);
    } else {
        std::cout << "KPI document (port " << a.port << "): " << kpi_status(k) << "\n";
        kpi_text(std::cout, k);
    }
    // Thrown only after the output is complete, so the user sees the document as well as the
    // error. Without --send a nonzero code is expected and the command returns 0.
    if (g_send && k.code != 0)
        throw Failure{kExitFailed, "the KPI document was not delivered (code " + kpi_code_text(k.code) + ": " +
                                                 kpi_reason(k.code) + ")"};
    return 0;
}

}  // namespace

CommandGroup kpi_commands() {
    return {.rows = {{.path = "kpi",
                      .help = "Build the KPI document and show it",
                      .options = [](CLI::App *c) {
                          // Binds the flag to g_send, which cmd_kpi reads when it runs; the
                          // handler's signature has no place for options of a single command.
                          c->add_flag("--send", g_send, "Send it to the receiver KPI through the channel");
                      },
                      .run = cmd_kpi}}};
}

}  // namespace dslrmgmt
