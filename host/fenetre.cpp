/*
 * Opens a GTK window around one WebKit view and answers the page from inside the process: its
 * files through a custom URI scheme, its commands through a script message channel. `executer`
 * wires everything before the first load, then blocks in the GTK main loop; the callbacks run from
 * that loop and share one `Etat`. A command goes out of the injected script as JSON text, reaches
 * `recevoir_appel`, passes through the registry and returns as JSON text that settles a promise.
 * Serving, navigation and commands test the page's address with the same helper. The exit code is
 * whatever the callbacks left in the shared state.
 */
#include "fenetre.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "liens_constantes.h"
#include "plateforme.h"
#include "pont/liens.h"
#include "pont/protocole.h"
#include "ressources/ressources.h"

namespace vantro::fenetre {

namespace {

// One fixed origin forever: IndexedDB and local storage are kept per origin, so changing it loses the data.
constexpr const char* schema = "vantro";
// Written without a final slash: `dans_application` adds it before comparing, and callers that
// also accept the bare origin compare with this value directly.
constexpr std::string_view origine = "vantro://app";
constexpr const char* page_accueil = "vantro://app/index.html";

// The page's rules. No 'unsafe-eval': neither React's build nor the PDF library evaluates strings.
std::string politique_contenu() {
    std::string connexions = "'self'";
    for (auto hote : liens::hotes_editeur) connexions += " https://" + std::string(hote);
    connexions += " vantro: http://127.0.0.1:* http://localhost:*";
    return "default-src 'self' 'unsafe-inline' data: blob:; img-src 'self' data: blob:; "
           "font-src 'self' data:; connect-src " +
           connexions;
}

// Injected before the page's own scripts. The page calls window.__VANTRO_HOTE__.appeler(nom, args): the
// promise resolves with the command's value or rejects with an Error whose message is the French error text.
constexpr const char* script_pont = R"JS((() => {
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vantro;
  if (!canal || window.__VANTRO_HOTE__) return;
  const { stringify, parse } = JSON;
  const appeler = (nom, args) =>
    canal.postMessage(stringify({ nom: String(nom), args: args === undefined ? {} : args })).then(
      (texte) => {
        const r = parse(texte);
        if (r.ok) return r.valeur;
        throw new Error(r.erreur);
      },
      (e) => {
        throw new Error(String((e && e.message) || e));
      },
    );
  Object.defineProperty(window, "__VANTRO_HOTE__", { value: Object.freeze({ appeler }) });
})();)JS";

// Lives on the stack of `executer` and reaches the callbacks as a raw pointer, so it must outlast
// both the main loop and the window. The registry is borrowed from the caller.
struct Etat {
    RegistreCommandes* registre = nullptr;
    // Set back to null by the "destroy" handler, which is how `executer` knows whether the window
    // is still there to destroy.
    GtkWidget* fenetre = nullptr;
    WebKitWebView* vue = nullptr;
    // 0 for a normal close or a passed test, 1 for a failed test, 3 for a test that ran out of
    // time, 4 when the page's process ended during a test.
    int code_sortie = 0;
    bool mode_test = false;
    int relances = 0;  // reloads after the page's process ended, bounded so a crash at load cannot loop
};

bool dans_application(const char* uri) {
    return uri != nullptr && std::string_view(uri).starts_with(std::string(origine) + "/");
}

// `%C3%A9` becomes `é`. GLib returns null for a malformed escape such as `%zz`; the result is then
// an empty path, which goes through the normal lookup.
std::string decoder_pourcent(std::string_view chemin) {
    char* decode = g_uri_unescape_string(std::string(chemin).c_str(), nullptr);
    std::string resultat = decode ? decode : "";
    g_free(decode);
    return resultat;
}

void repondre(WebKitURISchemeRequest* requete, int statut, std::string type_mime, std::string corps) {
    // The bytes are copied here, so the stream stays valid after `corps` is gone, even if WebKit
    // reads it later. The releases at the end drop only this function's own references.
    GBytes* octets = g_bytes_new(corps.data(), corps.size());
    GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
    WebKitURISchemeResponse* reponse =
        webkit_uri_scheme_response_new(flux, static_cast<gint64>(corps.size()));
    // Every status other than 200 gets the phrase "Not Found", which fits because the callers send
    // only 200 and 404.
    webkit_uri_scheme_response_set_status(reponse, statut, statut == 200 ? "OK" : "Not Found");
    // WebKit receives the bare type, `text/html` out of `text/html; charset=utf-8`, while the
    // header below carries the full text. Without a semicolon, `find` gives `npos` and the whole
    // string is kept.
    webkit_uri_scheme_response_set_content_type(reponse, type_mime.substr(0, type_mime.find(';')).c_str());
    SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(entetes, "Content-Type", type_mime.c_str());
    soup_message_headers_append(entetes, "Content-Security-Policy", politique_contenu().c_str());
    soup_message_headers_append(entetes, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(entetes, "Cache-Control", "no-cache");
    // The response takes ownership of the headers, which is why they are not released with the
    // other objects below.
    webkit_uri_scheme_response_set_http_headers(reponse, entetes);
    webkit_uri_scheme_request_finish_with_response(requete, reponse);
    g_object_unref(reponse);
    g_object_unref(flux);
    g_bytes_unref(octets);
}

// Serves vantro://app/<path> from the embedded table. A path without an extension is a screen of the
// single-page application: it gets the page itself.
void servir(WebKitURISchemeRequest* requete, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(requete);
    // The bare origin has no slash and fails the first test, so it is compared on its own. A null
    // address is replaced by an empty one, since a `string_view` cannot be built from null.
    if (!dans_application(uri) && std::string_view(uri ? uri : "") != origine) {
        repondre(requete, 404, "text/plain; charset=utf-8", "Introuvable");
        return;
    }
    const char* brut = webkit_uri_scheme_request_get_path(requete);
    std::string chemin = decoder_pourcent(brut ? brut : "/");
    const Ressource* ressource = ressource_pour_url(chemin);
    if (ressource == nullptr) {
        // If even the start page is missing, the executable holds no web application and the
        // answer explains how to build it. Otherwise only this one path is unknown.
        if (trouver_ressource("/index.html") == nullptr)
            repondre(
                requete, 404, "text/html; charset=utf-8",
                "<!doctype html><meta charset=utf-8><title>VANTRO</title><p>Application web absente de cet "
                "exécutable : construisez-la (npm run build) puis l'hôte.</p>");
        else
            repondre(requete, 404, "text/plain; charset=utf-8", "Introuvable : " + chemin);
        return;
    }
    auto contenu = decompresser(*ressource);
    if (!contenu) {
        repondre(requete, 404, "text/plain; charset=utf-8", "Ressource endommagée : " + chemin);
        return;
    }
    repondre(requete, 200, std::string(ressource->type_mime), std::move(*contenu));
}

// One call from the page: {"nom": ..., "args": {...}} as JSON text; the answer is JSON text too.
gboolean recevoir_appel(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reponse,
                        gpointer donnees) {
    auto* etat = static_cast<Etat*>(donnees);
    std::string corps;
    // Checked at every call against the address the view shows now, not once at load. The refusal
    // travels as an ordinary answer, so the page's promise rejects with its text instead of
    // hanging.
    if (!dans_application(webkit_web_view_get_uri(etat->vue))) {
        corps =
            reponse_en_texte(Reponse::echec("Commande refusée : la page n'est pas celle de l'application."));
    } else {
        // A message that is not a string is handled as an empty text, leaving `traiter_appel` to
        // form the answer. The command runs to its end inside this call, on the GTK loop's thread,
        // so a slow one holds up the window.
        char* texte = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
        corps = traiter_appel(*etat->registre, texte ? texte : "");
        g_free(texte);
    }
    // The answer has to be created in the JavaScript context that the message came from.
    JSCValue* valeur = jsc_value_new_string(jsc_value_get_context(message), corps.c_str());
    webkit_script_message_reply_return_value(reponse, valeur);
    g_object_unref(valeur);
    return TRUE;
}

// The view stays on the application's origin: a link elsewhere never loads inside the window (it would get
// the bridge); an allowed external link is handed to the desktop instead.
gboolean decider(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // FALSE leaves other decisions, such as those about a response, to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view vue = uri ? uri : "";
    const bool interne = dans_application(uri) || vue == origine || vue.starts_with("about:") ||
                         vue.starts_with("blob:") || vue.starts_with("data:");
    // An internal address asking for a new window does not leave here: it falls through to the
    // `ignore` below, since the bridge and its state serve one view only.
    if (interne && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    // Handing a link to the desktop needs both an allowed address and a real user gesture, so a
    // script cannot open the browser by itself. A link that fails either test is dropped without a
    // message.
    if (!interne && liens::url_autorisee(vue) && webkit_navigation_action_is_user_gesture(action))
        (void)plateforme::ouvrir_externe(std::string(vue));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void ajouter_script(WebKitUserContentManager* contenu, const char* source,
                    WebKitUserScriptInjectionTime moment) {
    // Only into the application's own pages: a page from anywhere else never sees the bridge.
    static const char* const pages_application[] = {"vantro://app/*", nullptr};
    // Top frame only: an embedded frame does not get the script. The null entry ends the list of
    // allowed pages.
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, moment,
                                                      pages_application, nullptr);
    webkit_user_content_manager_add_script(contenu, script);
    // The content manager holds its own reference, so the local one can go.
    webkit_user_script_unref(script);
}

// The window's icon is the application's logo, from the same embedded table as the page.
void poser_icone(GtkWindow* fenetre) {
    // A missing, damaged or undecodable logo is not an error: the window simply keeps the default
    // icon.
    const Ressource* logo = trouver_ressource("/medias/logos/logo-vantro.svg");
    if (logo == nullptr) return;
    const auto contenu = decompresser(*logo);
    if (!contenu) return;
    GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(contenu->data()), contenu->size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(chargeur, nullptr)) {
        // The image belongs to the loader and the window takes its own reference, so nothing is
        // released here besides the loader.
        if (GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(chargeur)) gtk_window_set_icon(fenetre, image);
    } else {
        // GdkPixbuf expects a loader to be closed before its last reference goes, even after a
        // failed write.
        gdk_pixbuf_loader_close(chargeur, nullptr);
    }
    g_object_unref(chargeur);
}

// Test mode only: the script reports its outcome with `terminer_test` {ok, message}, and the host quits.
void enregistrer_commande_test(RegistreCommandes& registre, Etat& etat) {
    // The lambda keeps a reference to the local state of `executer`, so this command is usable
    // only while that function runs. A missing `ok` counts as a failure.
    registre.enregistrer("terminer_test", [&etat](const nlohmann::json& arguments) {
        const bool ok = arguments.value("ok", false);
        std::cout << (ok ? "TEST REUSSI : " : "TEST ECHOUE : ") << arguments.value("message", std::string())
                  << std::endl;
        etat.code_sortie = ok ? 0 : 1;
        // Quitting waits for the loop's next idle moment so that the answer returned below can go
        // back to the page first.
        g_idle_add(
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        return Reponse::succes();
    });
}

}  // namespace

int executer(int& argc, char**& argv, RegistreCommandes& registre, const Options& options) {
    g_set_prgname("com.vantro.logivo");
    g_set_application_name("VANTRO Logivo Pro");
    // `gtk_init` would end the process when there is no display; this variant returns false, which
    // lets the caller receive an exception and report it. It takes `argc` and `argv` by address
    // because GTK removes the options it recognises.
    if (!gtk_init_check(&argc, &argv))
        throw ErreurDemarrage(
            "aucun affichage graphique n'est disponible (variable DISPLAY ou WAYLAND_DISPLAY)");

    Etat etat;
    etat.registre = &registre;
    etat.mode_test = options.script_test.has_value();
    // Registered before the page loads, and in test mode alone, so a normal start has no command
    // by which the page can end the program.
    if (etat.mode_test) enregistrer_commande_test(registre, etat);

    const auto donnees = plateforme::dossier_donnees_locales();
    std::error_code ec;
    // A folder that already exists is not an error here; only a real failure fills `ec`.
    std::filesystem::create_directories(donnees, ec);
    if (ec)
        throw ErreurDemarrage("dossier de données locales " + donnees.string() +
                              " impossible à créer : " + ec.message());

    // IndexedDB and local storage live under `webview`, so renaming that folder loses the user's
    // data just as changing the origin would.
    WebKitWebsiteDataManager* gestionnaire =
        webkit_website_data_manager_new("base-data-directory", (donnees / "webview").c_str(),
                                        "base-cache-directory", (donnees / "cache").c_str(), nullptr);
    WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(gestionnaire);
    g_object_unref(gestionnaire);
    // This model turns off WebKit's page and memory caches; the files already sit in the
    // executable.
    webkit_web_context_set_cache_model(contexte, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(contexte, schema, servir, nullptr, nullptr);
    WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
    // Both are needed for a custom scheme to be a secure context (IndexedDB, WebCrypto) at top level.
    webkit_security_manager_register_uri_scheme_as_secure(securite, schema);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schema);

    WebKitUserContentManager* contenu = webkit_user_content_manager_new();
    // The name `vantro` must be the same here, in the signal's detail and in
    // `messageHandlers.vantro` inside the injected script.
    webkit_user_content_manager_register_script_message_handler_with_reply(contenu, "vantro", nullptr);
    g_signal_connect(contenu, "script-message-with-reply-received::vantro", G_CALLBACK(recevoir_appel),
                     &etat);
    ajouter_script(contenu, script_pont, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
    // Injected at the end of the document, when the bridge and the parsed page both exist.
    if (options.script_test)
        ajouter_script(contenu, options.script_test->c_str(), WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);

    // The context and the content manager can be given only at construction. The view then holds
    // its own references, so the two local ones are released.
    etat.vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte,
                                            "user-content-manager", contenu, nullptr));
    g_object_unref(contenu);
    g_object_unref(contexte);
    WebKitSettings* reglages = webkit_web_view_get_settings(etat.vue);
    webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);
    // The variable's presence is what counts: even an empty value turns the tools on.
    webkit_settings_set_enable_developer_extras(reglages, std::getenv("VANTRO_OUTILS_DEV") != nullptr);
    webkit_settings_set_enable_write_console_messages_to_stdout(reglages, etat.mode_test);
    g_signal_connect(etat.vue, "decide-policy", G_CALLBACK(decider), nullptr);
    g_signal_connect(etat.vue, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* vue, WebKitWebProcessTerminationReason, gpointer donnees) {
                         auto* e = static_cast<Etat*>(donnees);
                         // The test script died with the page and can no longer report, so the
                         // host ends the run itself.
                         if (e->mode_test) {
                             std::cout << "TEST ECHOUE : processus de la page arrêté" << std::endl;
                             e->code_sortie = 4;
                             gtk_main_quit();
                         } else if (++e->relances <= 3) {
                             // The first three ends reload the page; the fourth leaves the view as
                             // it is. The counter is not reset after a successful reload, so the
                             // bound covers the whole run.
                             webkit_web_view_reload(vue);
                         }
                     }),
                     &etat);

    etat.fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(etat.fenetre), "VANTRO Logivo Pro");
    gtk_window_set_role(GTK_WINDOW(etat.fenetre), "main");
    gtk_window_set_default_size(GTK_WINDOW(etat.fenetre), 1200, 800);
    GdkGeometry minimum{};
    minimum.min_width = 360;
    minimum.min_height = 560;
    // Only the minimum size is flagged, so the other, zeroed fields of the structure are ignored.
    gtk_window_set_geometry_hints(GTK_WINDOW(etat.fenetre), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    poser_icone(GTK_WINDOW(etat.fenetre));
    // The window takes over the new view's floating reference: the view dies with it, and
    // `etat.vue` must not be used afterwards.
    gtk_container_add(GTK_CONTAINER(etat.fenetre), GTK_WIDGET(etat.vue));
    g_signal_connect(etat.fenetre, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer donnees) {
                         static_cast<Etat*>(donnees)->fenetre = nullptr;
                         // The level is 0 when `executer` destroys the window after the loop has
                         // ended; `gtk_main_quit` may be called only inside a running loop.
                         if (gtk_main_level() > 0) gtk_main_quit();
                     }),
                     &etat);

    if (etat.mode_test) {
        // Ends a test whose script never reports, so that an unattended run cannot hang.
        g_timeout_add_seconds(
            static_cast<guint>(options.delai_test_secondes),
            [](gpointer donnees) -> gboolean {
                std::cout << "TEST ECHOUE : délai dépassé" << std::endl;
                static_cast<Etat*>(donnees)->code_sortie = 3;
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            &etat);
    }

    // Loaded last, once the scheme, the scripts and the signal handlers are in place.
    webkit_web_view_load_uri(etat.vue, page_accueil);
    gtk_widget_show_all(etat.fenetre);
    gtk_main();
    // The window still exists when a test result, the time limit or a dead page ended the loop. It
    // is destroyed while `etat` is alive, because its handler writes there.
    if (etat.fenetre != nullptr) gtk_widget_destroy(etat.fenetre);
    return etat.code_sortie;
}

}  // namespace vantro::fenetre
