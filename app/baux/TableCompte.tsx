// The small tables of a lease's or a receipt's sheet (account, payments, stages sent): on a phone a table
// wider than the screen scrolls in its own box instead of widening the whole page.
import type { ReactNode } from "react";

export function TableCompte({ children }: { children: ReactNode }) {
  return (
    <div className="table-compte-cadre">
      <table className="table-compte">{children}</table>
    </div>
  );
}
