// Named commands that the page (through the window's bridge) or vantro-lan (through its standard input)
// call with one JSON object of arguments. A command answers a JSON value or a French error text.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace vantro {

// Outcome of a command: a value for the page, or a French error text.
struct Reponse {
    bool ok = true;
    nlohmann::json valeur;  // when ok (null for "nothing")
    std::string erreur;     // when !ok

    static Reponse succes(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
    static Reponse echec(std::string message) { return {false, nullptr, std::move(message)}; }
};

using Commande = std::function<Reponse(const nlohmann::json& arguments)>;

class RegistreCommandes {
  public:
    void enregistrer(const std::string& nom, Commande commande) { commandes_[nom] = std::move(commande); }

    bool existe(const std::string& nom) const { return commandes_.count(nom) != 0; }

    // Runs a command; an unknown name or a handler that throws becomes an error text, never a crash.
    Reponse appeler(const std::string& nom, const nlohmann::json& arguments) const {
        auto it = commandes_.find(nom);
        if (it == commandes_.end()) return Reponse::echec("Commande inconnue : " + nom);
        try {
            return it->second(arguments.is_object() ? arguments : nlohmann::json::object());
        } catch (const std::exception& e) {
            return Reponse::echec(std::string("Arguments invalides : ") + e.what());
        }
    }

  private:
    std::map<std::string, Commande> commandes_;
};

}  // namespace vantro
