// Months of the rent cycle live with the other value formats of the core.
export * from "../core/mois";
