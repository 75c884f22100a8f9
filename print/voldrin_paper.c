/*
 * voldrin-paper: what the destination `lp` prints to says about the paper,
 * for the planner to lay a printout out on (print/destination.h reads it).
 *
 * It finds the destination with the printing system's own client library,
 * as `lp` does (LPDEST, PRINTER, the user's and the system's lpoptions with
 * their instances, client.conf, CUPS_SERVER in each form the library takes),
 * and writes to standard output
 *
 *   media WIDTH HEIGHT LEFT RIGHT TOP BOTTOM
 *   pdf yes|no
 *
 * in hundredths of a millimetre, a margin of -1 where it is not known. The
 * media is the one `lp` asks for: the destination's media option (the
 * user's lpoptions) when it has one, else the destination's default; for a
 * class, the sizes and margins of its first printer. "pdf no" is a raw queue
 * or a destination whose document formats leave PDF out: the planner then
 * sends the printout as plain text. Exit status 1 when there is no
 * destination. It never asks for a password, and ends after a few seconds
 * whatever happens (the planner waits two).
 */
#include <cups/cups.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char *no_password(const char *prompt, http_t *http, const char *method,
                               const char *resource, void *data) {
    (void)prompt;
    (void)http;
    (void)method;
    (void)resource;
    (void)data;
    return NULL;
}

/* The first printer of a class, as a destination of its own (NULL when
 * there is none). */
static cups_dest_t *first_member(cups_dest_t *class_dest) {
    const char *uri =
        cupsGetOption("printer-uri-supported", class_dest->num_options, class_dest->options);
    if (!uri) return NULL;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", NULL,
                 "member-names");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    cups_dest_t *member = NULL;
    ipp_attribute_t *names = ippFindAttribute(response, "member-names", IPP_TAG_NAME);
    if (names && ippGetCount(names) > 0) {
        member = cupsGetNamedDest(CUPS_HTTP_DEFAULT, ippGetString(names, 0, NULL), NULL);
    }
    ippDelete(response);
    return member;
}

/* The size of the media `lp` asks for, with its margins where the printer
 * declares them for it. */
static int media_size(cups_dest_t *dest, cups_dest_t *printer, cups_dinfo_t *info,
                      cups_size_t *size, int *margins) {
    const char *option = cupsGetOption("media", dest->num_options, dest->options);
    *margins = 1;
    if (option && *option) {
        char name[128];
        size_t n = strcspn(option, ",");
        if (n >= sizeof name) n = sizeof name - 1;
        memcpy(name, option, n);
        name[n] = '\0';
        /* The printer's sizes go by PWG name ("iso_a4_210x297mm"); the
         * option may give a common one ("A4", "Letter"). */
        pwg_media_t *pwg = pwgMediaForPWG(name);
        if (!pwg) pwg = pwgMediaForLegacy(name);
        if (!pwg) pwg = pwgMediaForPPD(name);
        if (info && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, printer, info, pwg ? pwg->pwg : name,
                                           CUPS_MEDIA_FLAGS_DEFAULT, size)) {
            return 1;
        }
        if (pwg) {
            size->width = pwg->width;
            size->length = pwg->length;
            *margins = 0;
            return 1;
        }
    }
    if (!info) return 0;
    ipp_attribute_t *media = cupsFindDestDefault(CUPS_HTTP_DEFAULT, printer, info, "media");
    const char *name = media ? ippGetString(media, 0, NULL) : NULL;
    if (name && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, printer, info, name,
                                       CUPS_MEDIA_FLAGS_DEFAULT, size)) {
        return 1;
    }
    return 0;
}

/* Whether the destination takes a PDF: not a raw queue, and PDF among its
 * document formats where it lists them. */
static int takes_pdf(cups_dest_t *dest, cups_dinfo_t *info) {
    const char *model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    if (model && strcmp(model, "Local Raw Printer") == 0) return 0;
    if (!info) return 1;
    ipp_attribute_t *formats =
        cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "document-format");
    if (!formats) return 1;
    for (int i = 0; i < ippGetCount(formats); ++i) {
        if (strcmp(ippGetString(formats, i, NULL), "application/pdf") == 0) return 1;
    }
    return 0;
}

int main(void) {
    alarm(5);
    cupsSetPasswordCB2(no_password, NULL);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, NULL, NULL);
    if (!dest) return 1;
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);

    cups_dest_t *printer = dest;
    cups_dinfo_t *printer_info = info;
    const char *type = cupsGetOption("printer-type", dest->num_options, dest->options);
    cups_dest_t *member = NULL;
    if (type && (atoi(type) & CUPS_PRINTER_CLASS)) {
        member = first_member(dest);
        if (member) {
            printer = member;
            printer_info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, member);
        }
    }

    cups_size_t size;
    int margins = 0;
    memset(&size, 0, sizeof size);
    if (media_size(dest, printer, printer_info, &size, &margins)) {
        if (margins) {
            printf("media %d %d %d %d %d %d\n", size.width, size.length, size.left, size.right,
                   size.top, size.bottom);
        } else {
            printf("media %d %d -1 -1 -1 -1\n", size.width, size.length);
        }
    }
    printf("pdf %s\n",
           takes_pdf(dest, info) && (printer == dest || takes_pdf(printer, printer_info)) ? "yes"
                                                                                          : "no");
    const int status = fflush(stdout) == 0 ? 0 : 1;
    if (member) {
        cupsFreeDestInfo(printer_info);
        cupsFreeDests(1, member);
    }
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return status;
}
