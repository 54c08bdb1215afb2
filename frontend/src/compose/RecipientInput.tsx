import { useId, useState, type ComponentProps, type KeyboardEvent } from 'react';
import type { Address } from '../bridge';
import { Avatar, TextInput } from '../ui';
import { completeWith, proposeContacts } from './recipients';

interface Props extends ComponentProps<typeof TextInput> {
  value: string;
  contacts: Address[];
}

export function RecipientInput({ value, contacts, onChange, ...rest }: Props) {
  const listId = useId();
  const [typing, setTyping] = useState(false);
  const [active, setActive] = useState(0);
  const proposals = typing ? proposeContacts(value, contacts) : [];

  function change(text: string) {
    onChange(text);
    setTyping(true);
    setActive(0);
  }

  function onKeyDown(event: KeyboardEvent) {
    const chosen = proposals[active];
    if (!chosen || event.ctrlKey || event.shiftKey) return;
    if (event.key === 'ArrowDown') setActive((active + 1) % proposals.length);
    else if (event.key === 'ArrowUp') setActive((active || proposals.length) - 1);
    else if (event.key === 'Enter' || event.key === 'Tab') change(completeWith(value, chosen));
    else if (event.key === 'Escape') setTyping(false);
    else return;
    event.preventDefault();
  }

  return (
    <div className="recipient-input">
      <TextInput
        role="combobox"
        autoComplete="off"
        aria-expanded={proposals.length > 0}
        aria-controls={listId}
        aria-activedescendant={proposals.length > 0 ? `${listId}-${active}` : undefined}
        value={value}
        onChange={change}
        onKeyDown={onKeyDown}
        onBlur={() => setTyping(false)}
        {...rest}
      />
      {proposals.length > 0 && (
        // Pressing a proposal must not take the focus from the field, which would close the list.
        <ul id={listId} role="listbox" onMouseDown={(event) => event.preventDefault()}>
          {proposals.map((contact, index) => (
            <li
              key={contact.email}
              id={`${listId}-${index}`}
              className="pv-row"
              role="option"
              aria-selected={index === active}
              onClick={() => change(completeWith(value, contact))}
            >
              <Avatar address={contact} size={24} />
              <span className="pv-ellipsis">
                {contact.name} <span className="pv-hint">{contact.email}</span>
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
