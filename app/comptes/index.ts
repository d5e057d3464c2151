// Accounts: the account record, roles and their permissions, PIN and password digests, the owner's account.
export { bienDansPerimetre, compteApresRechargement, type Compte } from "./compte";
export { permissionsDuRole, libelleRole, peutVoirRentabilite, type Permissions, type Role } from "./roles";
export { ITERATIONS_EMPREINTE, selAleatoire, empreinteSecret, filtrerPin, estPinValide } from "./crypto";
export { ErreurEmpreinte } from "./empreinteSansWebCrypto";
export { changerPin, MESSAGES_CHANGEMENT_PIN, type DemandeChangementPin } from "./changementPin";
export { creerCompteProprietaire } from "./compteProprietaire";
