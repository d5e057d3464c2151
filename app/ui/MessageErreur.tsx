/** Error line of a form, in the error style, announced as an alert. */
export function MessageErreur({ message }: { message: string }) {
  return message ? (
    <p className="erreur-champ" role="alert">
      {message}
    </p>
  ) : null;
}
